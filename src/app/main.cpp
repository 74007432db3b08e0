/*
 * Sets up heap and language files before the program's steps run.
 */
#include "app/Application.h"
#include "app/FirstStart.h"
#include "platform/os/AlignedMemory.h"

int main(int, char** argv) {
    Platform::os::startWithHugePageHeap(argv);
    App::copyShippedLanguageFiles();
    return App::run(App::programSteps());
}

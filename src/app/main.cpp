#include "app/Application.h"
#include "platform/os/AlignedMemory.h"

int main(int, char** argv) {
    Platform::os::startWithHugePageHeap(argv);
    return App::run(App::programSteps());
}

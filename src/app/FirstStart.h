#pragma once
// What the program's first start on a machine sets up beside the built-in
// defaults.

namespace App {

// On the first start (the data folder holds no settings file yet) the
// language files shipped beside the program, in its "Language" folder, are
// copied into the data folder's Language folder, where the language setting
// "*" finds them. A later start leaves that folder as the user keeps it. A
// file that cannot be copied is left out; never throws.
void copyShippedLanguageFiles();

}  // namespace App

#pragma once
// What every start of the program sets up in the data folder beside the
// built-in defaults.

namespace App {

// The language files shipped beside the program, in its "Language" folder,
// that the data folder's Language folder lacks are copied there, where the
// language setting "*" finds them; this runs on every start, so settings kept
// from an older version get the files too. A file of the same name already
// there is the user's and stays as it is. A file that cannot be copied is
// left out; never throws.
void copyShippedLanguageFiles();

}  // namespace App

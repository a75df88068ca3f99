#pragma once
// Opening a file with the desktop's default program (the help file in the browser, a copied
// template in the spreadsheet program), with word back when nothing could open it.

#include <functional>
#include <string>

namespace vantrel {

// Hands `path` to the desktop's opener and returns at once. `failed` runs on the GUI thread when
// the file could not be opened: the opener is missing or cannot start, or it gave up (on Linux
// xdg-open ends with an error when no program is registered for the file's type). A program that
// opened the file is left running, also after this process ends.
void OpenWithDesktop(const std::string& path, std::function<void()> failed);

}  // namespace vantrel

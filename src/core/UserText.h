#pragma once
#include <string>

// The texts of the failures that the exception builders (core/Exception.h)
// made, as a person is told them.
namespace System {

// What a person is told of a failure whose text an exception builder made:
// what went wrong, on which file and why, without the call, its code and the
// place, which the log keeps. A call's failure gives its note without the
// code ("/a/b.avi\nNo space left on device"); a message gives itself and its
// note; any other text is kept as it is.
std::string userText(const std::string& what);

}  // namespace System

#pragma once

#include <string>
#include <vector>

namespace tessarin::platform {

// The edges of a console program: what it was given and where it prints.

// The program's arguments in UTF-8, the program's own name first. Windows
// hands `main` its arguments in the ANSI code page, which loses what it cannot
// hold; there they are read from the wide-character command line instead.
std::vector<std::string> utf8Arguments(int argc, char **argv);

// Makes the console show the UTF-8 the program prints (the Windows console
// reads output in its own code page otherwise), and lets standard output and
// error carry the bytes as printed, line ends included, as on POSIX systems.
void useUtf8Console();

} // namespace tessarin::platform

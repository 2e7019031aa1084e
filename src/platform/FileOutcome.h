#pragma once

#include <string>

namespace tessarin::platform {

// What a file operation of the operating system came to. The kinds are the
// ones a user can act on; `detail` is the system's own text (UTF-8) for the
// rest.
struct FileOutcome
{
    enum class Kind {
        Done,
        // Another program holds the file open and does not share it (Excel
        // keeps the workbook it shows open that way).
        InUse,
        // The user may not write there.
        Denied,
        Failed,
    };

    Kind kind = Kind::Done;
    std::string detail;

    static FileOutcome done() { return {}; }
    explicit operator bool() const { return kind == Kind::Done; }
};

} // namespace tessarin::platform

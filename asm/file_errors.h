#pragma once
// The run-time error number that stands for a failed file operation.
#include <cerrno>

#include "platform/runtime_error.h"

namespace assembler {

inline int FileErrorCode(int errnoValue, int otherwise) {
    switch (errnoValue) {
        case ENOENT:
            return platform::FileNotFound;
        case ENOTDIR:
            return platform::PathNotFound;
        case EACCES:
        case EISDIR:
        case EROFS:
            return platform::FileAccessDenied;
        default:
            return otherwise;
    }
}

}  // namespace assembler

/*
 * Words for error codes, and whole writes built from partial ones.
 */
#include "patterns/SystemFiles.h"

#include "core/SystemError.h"

std::string ErrorText(int error)
{
    return SystemErrorText(error);
}

int WriteAll(NativeHandle file, std::span<const std::uint8_t> bytes)
{
    // WriteSome may take only part, so the rest is offered again; an empty span succeeds without a
    // call.
    while (!bytes.empty()) {
        std::size_t written = 0;
        if (const int error = WriteSome(file, bytes, written); error != 0)
            return error;
        bytes = bytes.subspan(written);
    }
    return 0;
}

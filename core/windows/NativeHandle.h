#pragma once
// What a handle of the system is on Windows: a HANDLE, spelt without <windows.h>.
// Calls that fail with INVALID_HANDLE_VALUE (CreateFile and its kin) give kNoHandle
// instead, so that one value means "none" whichever call opened it.

using NativeHandle = void*;
inline constexpr NativeHandle kNoHandle = nullptr;

#pragma once
// Who made Ravelon and how to reach them: the window caption and the About box both say it.

inline constexpr const char* kApplicationTitle = "Korbisa";
inline constexpr const char* kAuthorName = "Ravelon authors";
inline constexpr const char* kAuthorContact = "ravelon@example.org";
inline constexpr const char* kCaptionPrefix = "Ravelon v0.2  -  ";

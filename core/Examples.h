#pragma once
// The four built-in sequences that can replace the one being edited.

#include "core/StepTable.h"

#include <array>
#include <string_view>

enum class Example { Dot, DotBack, Line, All };

// In the order the examples are offered; an example's index in the choice is its place here.
inline constexpr std::array<Example, 4> kExamples = {Example::Dot, Example::DotBack, Example::Line, Example::All};

std::string_view ExampleName(Example example);

// Empties every current step, then writes the example's steps and numbers them.
// Some examples also write a row just past their last step, which shows when a
// step is added afterwards; rows past the old sequence keep what they held.
void ApplyExample(StepTable& table, Example example);

#pragma once
// The FTDI chips present that can drive eight lines in bit-bang mode.

#include "playback/DevicePort.h"

#include <cstdint>
#include <string>
#include <vector>

// Linux, through libftdi1; none elsewhere for now.
std::vector<DevicePort> FindFtdiPorts();

// The chip's name by its USB product id and release ("FT232R", "FT2232H"); "FTDI" when unknown.
std::string FtdiChipName(std::uint16_t productId, std::uint16_t release);

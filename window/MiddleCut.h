#pragma once
// A name too long for the closed port list is cut in the middle, "E1.31 stage-li…al u1":
// its start says what kind of output it is and its end the universe and channel, which
// tell the outputs of one controller apart, so both are kept and the middle of the host
// gives way. The list's hint shows the name whole. Each face measures with its own font
// (`fits`), as only it knows how wide a text is drawn; the rule is the same for both.

#include <functional>
#include <string>

// `text` (UTF-8) as it stands where it fits; otherwise as many characters as fit, half
// from its start and half from its end, around "…". Never cuts a character in two.
std::string CutInTheMiddle(const std::string& text, const std::function<bool(const std::string&)>& fits);

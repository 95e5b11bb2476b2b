#include "window/MessageLine.h"

MessageLine::Change MessageLine::Show(bool shown, int textHeight)
{
    const int before = height_;
    height_ = shown ? textHeight + 2 * kBoxPadding + kGapBelow : 0;
    return {before, height_};
}

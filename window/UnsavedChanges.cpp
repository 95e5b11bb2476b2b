/*
 * Gates discarding steps on the user's consent.
 */
#include "window/UnsavedChanges.h"

#include "window/WindowTexts.h"
#include "window/WindowView.h"

bool UnsavedChanges::MayDiscard(WindowView& view) const
{
    // Agreement leaves unsaved_ set; only Kept() clears it.
    return !unsaved_ || view.Confirm(kDiscardQuestion);
}

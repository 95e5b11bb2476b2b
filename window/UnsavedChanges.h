#pragma once
// Whether the steps hold edits that no file has: what was drawn since the steps were
// last loaded, saved or set to an example. Whatever would replace or drop the steps
// (Open, an example, a drop, closing) asks first while there are such edits, so that
// an evening's drawing is never lost to one click.
//
// An example counts as a fresh start, not as an edit: it can be had again with one
// click, so switching between examples asks nothing until something is drawn on one.

class WindowView;

class UnsavedChanges {
public:
    void Edited() { unsaved_ = true; }
    // Loaded, saved, or replaced by an example.
    void Kept() { unsaved_ = false; }
    bool Any() const { return unsaved_; }
    // True when nothing is unsaved, or the user agrees to discard it.
    bool MayDiscard(WindowView& view) const;

private:
    bool unsaved_ = false;
};

// Tens of thousands of seeded random clicks, drags, keys and ticks on the real
// window; after each, the sequence must still be a sequence.

#include "WindowFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

// Every choice comes from the one seeded generator, so a failing action number can be reached
// again with the same seed. The window is held by reference and must outlive this object.
class RandomUser {
public:
    RandomUser(TLightF& window, std::uint32_t seed)
        : window_(window)
        , random_(seed)
    {
    }

    void Act()
    {
        // Out of ten draws, three click anywhere in the window, two click on the grid, one drags,
        // two press a key and the remaining two tick.
        switch (Pick(10)) {
        case 0:
        case 1:
        case 2:
            ClickSomewhere();
            break;
        case 3:
        case 4:
            ClickOnGrid();
            break;
        case 5:
            DragOnGrid();
            break;
        case 6:
        case 7:
            PressKey();
            break;
        default:
            Tick();
            break;
        }
    }

    // Set by the test, as ticking belongs to the fixture; while it is empty, a tick does nothing.
    std::function<void()> tick;

private:
    // Both ends of the distribution are included, so the result is from 0 to count - 1 and fits as
    // an index. The count must be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    Qt::MouseButton AnyButton()
    {
        // The left button is listed twice, so it gets half of the presses.
        static constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        return kButtons[Pick(4)];
    }

    Qt::KeyboardModifiers AnyModifiers() { return Pick(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier; }

    void ClickSomewhere()
    {
        const QPoint at(Pick(window_.width()), Pick(window_.height()));
        // childAt returns null where no child lies, and such a click goes to the window itself.
        QWidget* target = window_.childAt(at);
        if (target == nullptr)
            target = &window_;
        // QTest takes positions in the target's own coordinates, not the window's.
        const QPoint local = target->mapFrom(&window_, at);
        if (Pick(8) == 0)
            QTest::mouseDClick(target, AnyButton(), AnyModifiers(), local);
        else
            QTest::mouseClick(target, AnyButton(), AnyModifiers(), local);
    }

    QPoint AnywhereOnGrid()
    {
        // Adding 20 and taking off 10 gives a margin on both sides: a viewport 200 wide yields x
        // from -10 to 209.
        QWidget* viewport = window_.Grid->viewport();
        // A little past the edges too: presses outside every cell must be harmless.
        return {Pick(viewport->width() + 20) - 10, Pick(viewport->height() + 20) - 10};
    }

    void ClickOnGrid() { QTest::mouseClick(window_.Grid->viewport(), AnyButton(), AnyModifiers(), AnywhereOnGrid()); }

    void DragOnGrid()
    {
        QWidget* viewport = window_.Grid->viewport();
        const QPoint from = AnywhereOnGrid();
        const QPoint to = AnywhereOnGrid();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // A move has no button of its own, but the left one is reported as held, which is what
        // makes it a drag.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    void PressKey()
    {
        static constexpr Qt::Key kKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown,
                                            Qt::Key_Home, Qt::Key_End, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return,
                                            Qt::Key_X, Qt::Key_Delete, Qt::Key_Backspace};
        // There may be no focused widget, and then the grid gets the key. One key in three goes
        // there anyway, so the grid is still exercised when the focus is elsewhere.
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || Pick(3) == 0)
            target = window_.Grid;
        QTest::keyClick(target, kKeys[Pick(static_cast<int>(std::size(kKeys)))], AnyModifiers());
    }

    void Tick()
    {
        if (tick)
            tick();
    }

    TLightF& window_;
    std::mt19937 random_;
};

} // namespace

TEST_F(WindowFixture, RandomInputKeepsTheSequenceWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Files the open dialog may hand back: a pattern, an empty file, a missing one.
    QFile pattern(folder.filePath(QStringLiteral("pattern.r")));
    ASSERT_TRUE(pattern.open(QIODevice::WriteOnly));
    // Five bytes, so opening this file gives five steps.
    pattern.write(QByteArray::fromHex("ff0081427e"));
    pattern.close();
    QFile(folder.filePath(QStringLiteral("empty.r"))).open(QIODevice::WriteOnly);
    // The empty name stands for a cancelled dialog. Saves draw from the same names, so a later
    // open may read what an earlier save wrote, and "saved" exists only after such a save.
    const QStringList names = {folder.filePath(QStringLiteral("pattern.r")), folder.filePath(QStringLiteral("empty.r")),
                               folder.filePath(QStringLiteral("missing.r")), folder.filePath(QStringLiteral("saved")), QString()};
    // A generator apart from the user's, so the number of dialogs answered does not shift the
    // draws that choose the actions.
    std::mt19937 answers(7);
    // The draw is reduced as an unsigned number, which keeps the index from going negative.
    const auto anyName = [&] { return names[static_cast<int>(answers() % static_cast<unsigned>(names.size()))]; };
    window->OpenDialog.choose = [&](QWidget*, const QString&, const QString&) { return anyName(); };
    window->SaveDialog.choose = [&](QWidget*, const QString&, const QString&) { return anyName(); };
    // A real message box would wait for a user; this one answers Yes for odd draws and No for even
    // ones.
    window->Boxes.confirm = [&](QWidget*, const QString&) { return answers() % 2 ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No; };

    RandomUser user(*window, 20261215);
    user.tick = [this] { Tick(); };
    constexpr int kActions = 30'000;
    for (int action = 0; action < kActions; ++action) {
        user.Act();
        // A random click or key may close the window. It is shown again so that the remaining
        // actions still reach a visible one.
        if (!window->isVisible())
            window->show();
        if (action % 50 == 0)
            QCoreApplication::processEvents();

        const StepTable& steps = window->Steps();
        ASSERT_EQ(steps.CheckInvariants(), "") << "after action " << action;
        // Row 0 is the heading, so two rows mean that at least one step is always left.
        ASSERT_GE(steps.RowCount(), 2) << "after action " << action;
        for (int r = 1; r < steps.RowCount(); ++r) {
            for (int c = 1; c <= 8; ++c) {
                const std::string text = steps.Cells(c, r);
                ASSERT_TRUE(text == "X" || text.empty()) << "cell " << c << "," << r << " after action " << action;
            }
        }
        const CellRect selection = window->Grid->Selection();
        ASSERT_TRUE(selection.left >= 1 && selection.right <= 8 && selection.left <= selection.right) << "after action " << action;
        // The selection's edges are inclusive. With 25 rows the last step is row 24, so bottom
        // must stay below RowCount().
        ASSERT_TRUE(selection.top >= 1 && selection.bottom < steps.RowCount() && selection.top <= selection.bottom) << "after action " << action;
        // This must hold after a shorter pattern is loaded or rows are removed as well, when a
        // step number kept from before could lie past the end.
        ASSERT_TRUE(window->CurrentStep() >= 1 && window->CurrentStep() < steps.RowCount()) << "after action " << action;
    }
}

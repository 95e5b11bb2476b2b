// The Music button and its form in the Qt face, and T in the grid tapping the tempo: the
// button where the layout puts it, its key, the form's file line with Browse, and the
// slider and label following the taps.

#include "WindowFixture.h"

#include "ui/FormDialog.h"
#include "window/MusicForm.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>

using namespace std::chrono_literals;

namespace {

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

TEST_F(WindowFixture, TheMusicButtonStandsBelowMinusAndItsFormAttachesTheSong)
{
    EXPECT_EQ(window->MusicBut->parentWidget(), window->ActionBox);
    // Relative to ActionBox, the button's parent, and not to the window.
    EXPECT_EQ(window->MusicBut->geometry(), QRect(144, 232, 25, 25));
    EXPECT_EQ(window->MusicBut->toolTip(), "Music");
    EXPECT_FALSE(window->MusicBut->icon().isNull());

    QTemporaryDir folder;
    const QString song = folder.filePath(QStringLiteral("beat.wav"));
    QFile file(song);
    // These four bytes are enough for the form's check and for attaching the song.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4);
    file.close();
    // Stands in for the dialog: it notes the title, fills in the fields and runs the form's own
    // check as OK would. Values the check refuses return nullopt, like a cancelled form, and the
    // test then fails at the attached song.
    window->FormDialogs = [&](QWidget*, const Form& form) -> std::optional<Form::Values> {
        forms.push_back(form.title);
        // Values go by position, the song first and the offset second. The path is passed as the
        // file system's bytes, and the timer's fileName is compared in the same form.
        const Form::Values values{QFile::encodeName(song).toStdString(), "-40"};
        if (!form.check(values, Form::Press::Ok).empty())
            return std::nullopt;
        return values;
    };
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(forms, std::vector<std::string>{"Music"});
    ASSERT_TRUE(window->Timer->AttachedSong().has_value());
    EXPECT_EQ(window->Timer->AttachedSong()->fileName, QFile::encodeName(song).toStdString());
    EXPECT_EQ(window->Timer->AttachedSong()->offset, -40ms);
    // Attaching a song counts as an edit, although no cell has changed.
    EXPECT_TRUE(window->HasUnsavedChanges());
}

TEST_F(WindowFixture, TInTheGridTapsTheTempoAndTheSliderFollows)
{
    // An interval set elsewhere moves the slider, as the command line's does.
    CommandLine command;
    command.interval = 40;
    window->UseCommandLine(command);
    EXPECT_EQ(window->SpeedTrackBar->value(), 40);
    EXPECT_EQ(window->TimeLabel->text(), "40");

    TapTempo::Clock::time_point now{};
    // The clock reads `now` by reference, so the test moves time forward by adding to it and never
    // has to sleep.
    window->UseTapClock([&now] { return now; });
    grid().setFocus();
    // The taps fall at 300, 620 and 960 ms. The first gap comes before any tap and measures
    // nothing, so the interval is (320 + 340) / 2 = 330; counting it would give 320.
    for (const auto gap : {300ms, 320ms, 340ms}) {
        now += gap;
        QTest::keyClick(window->Grid, Qt::Key_T);
    }
    EXPECT_EQ(window->Timer->Interval(), 330);
    EXPECT_EQ(window->SpeedTrackBar->value(), 330);
    EXPECT_EQ(window->TimeLabel->text(), "330");
    // With Shift, or held down, it is no tap.
    now += 100ms;
    QTest::keyClick(window->Grid, Qt::Key_T, Qt::ShiftModifier);
    // The last argument marks the event as an auto-repeat, which is how a held key arrives.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"), true);
    QApplication::sendEvent(window->Grid, &held);
    now += 100ms;
    QTest::keyClick(window->Grid, Qt::Key_T);
    // The last tap that counted was at 960 ms and this one is at 1160, a gap of 200. Had the Shift
    // press or the repeat at 1060 counted, the gap would have been split into two of 100. The sum
    // is 860, and 860 / 3 = 286.67 rounds to 287.
    EXPECT_EQ(window->Timer->Interval(), 287) << "(320 + 340 + 200) / 3, rounded";
}

TEST(MusicFormDialog, BrowsePutsTheChosenSongInTheLineAndNoMusicCloses)
{
    const Form form = MusicForm(Player::Song{"/music/old.wav", -20ms});
    FormDialog dialog(nullptr, form);
    QString filtersShown;
    QString startedAt;
    // Replaces the system's file dialog, which would wait for a user, and records what it would
    // have been given.
    dialog.ChooseFile = [&](QWidget*, const QString& filters, const QString& start) {
        filtersShown = filters;
        startedAt = start;
        return QStringLiteral("/music/new song.flac");
    };
    dialog.show();
    const auto inputs = dialog.Inputs();
    ASSERT_EQ(inputs.size(), 2u);
    auto* line = qobject_cast<QLineEdit*>(inputs[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "/music/old.wav");
    ASSERT_EQ(dialog.BrowseButtons().size(), 1u);
    EXPECT_EQ(dialog.BrowseButtons()[0]->text(), QString::fromUtf8("Browse\u2026"));
    ASSERT_NE(dialog.Note(), nullptr);
    EXPECT_TRUE(dialog.Note()->isVisible());
    EXPECT_EQ(dialog.Note()->text().toStdString(), form.note) << "the formats this system plays, under the fields";
    Click(dialog.BrowseButtons()[0]);
    EXPECT_EQ(startedAt, "/music/old.wav") << "the dialog starts at the song named";
    // The brackets match each letter in either case, so names such as SONG.WAV are listed too.
    EXPECT_TRUE(filtersShown.startsWith("Songs (*.[wW][aA][vV]")) << filtersShown.toStdString();
    EXPECT_TRUE(filtersShown.endsWith(";;All files (*)")) << filtersShown.toStdString();
    // Browse replaces only the song's line; the offset keeps the -20 the form was opened with.
    EXPECT_EQ(dialog.Values(), (Form::Values{"/music/new song.flac", "-20"}));

    // A dialog cancelled leaves the line as it was.
    dialog.ChooseFile = [](QWidget*, const QString&, const QString&) { return QString(); };
    // An empty name is what a cancelled choice returns.
    Click(dialog.BrowseButtons()[0]);
    EXPECT_EQ(line->text(), "/music/new song.flac");

    ASSERT_NE(dialog.ActionButton(), nullptr);
    EXPECT_EQ(dialog.ActionButton()->text(), "No music");
    Click(dialog.ActionButton());
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "No music closes the form";
}

TEST(MusicFormDialog, OkStaysUntilTheOffsetIsRight)
{
    FormDialog dialog(nullptr, MusicForm(std::nullopt));
    dialog.show();
    auto* offset = qobject_cast<QLineEdit*>(dialog.Inputs()[1]);
    ASSERT_NE(offset, nullptr);
    // Selecting first makes the typed text replace what the field holds instead of adding to it.
    offset->selectAll();
    QTest::keyClicks(offset, QStringLiteral("soon"));
    Click(dialog.OkButton());
    // OK was pressed with a word in the offset, so the check kept the form open and put its reason
    // in the message line.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.Message()->text().contains("whole number of milliseconds")) << dialog.Message()->text().toStdString();
    offset->selectAll();
    QTest::keyClicks(offset, QStringLiteral("-5"));
    Click(dialog.OkButton());
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "an empty song's line is no song, with any good offset";
}

// The Music button's form through the window model: what the user types attaches,
// changes or removes the song, bad values are told in the form, the song is an unsaved
// change only when it changes, and the button is locked while playing.

#include "window/MusicForm.h"

#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "support/RecordingView.h"
#include "window/WindowModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path)
{
    // In C++20 u8string() gives char8_t, which does not convert to std::string, so the bytes are
    // copied across one by one.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

struct MusicModel : ::testing::Test {
    MusicModel()
    {
        // Clears what an interrupted earlier run may have left, so that a test starts from just
        // these two files and the empty folder.
        fs::remove_all(folder);
        fs::create_directories(folder / "songs");
        // Four bytes are enough here: the form's checks ask for a file of that name, and these
        // tests never need it to play.
        std::ofstream(folder / "beat.wav", std::ios::binary) << "RIFF";
        std::ofstream(folder / "steps.r", std::ios::binary) << "\x01\x02";
        view.confirmAnswer = true;
        model.Create();
    }
    ~MusicModel() override { fs::remove_all(folder); }

    // In the next form the user types `values` and presses the buttons in turn, as a face
    // has it: OK and No music close the form once their check says nothing, anything else
    // leaves it open, and the user then cancels. The form's messages go to `messages`.
    void UserPresses(const Form::Values& values, std::vector<Form::Press> presses)
    {
        messages.clear();
        // The lambda runs later, from inside the model's Press, so it takes copies of the values
        // and presses. With no presses at all the loop is skipped and the form counts as
        // cancelled.
        view.fillForm = [this, values, presses](const Form& form) -> std::optional<Form::Values> {
            for (const Form::Press press : presses) {
                const std::string said = form.check(values, press);
                messages.push_back(said);
                if (said.empty() && (press == Form::Press::Ok || form.actionCloses))
                    return values;
            }
            return std::nullopt;
        };
    }

    Player::Song Song(int offsetMs) const { return {Utf8(folder / "beat.wav"), std::chrono::milliseconds(offsetMs)}; }

    // Named after the running test, so that tests run side by side in several processes do not
    // delete each other's files. It comes first among the members because the constructor's body
    // and the destructor both work in it.
    const fs::path folder = fs::temp_directory_path() / ("ravelon-music-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    RecordingView view;
    std::shared_ptr<ManualStepTimer> timer;
    WindowModel model{view, [](const PortAddress&) -> std::shared_ptr<PortWriter> { return std::make_shared<RecordingPort>(); },
                      ManualStepTimer::Factory(timer)};
    std::vector<std::string> messages;
};

} // namespace

TEST(MusicFormNote, NamesTheKindsOfSongThisSystemPlays)
{
    constexpr std::string_view kWav[] = {"wav"};
    constexpr std::string_view kOgg[] = {"ogg", "oga"};
    const SongFormat wav{"WAV", kWav};
    // MP3 is given the extensions of WAV on purpose of the check below: the note is made from the
    // labels, and the extensions leave no trace in it.
    const SongFormat mp3{"MP3", kWav};
    const SongFormat vorbis{"Ogg Vorbis", kOgg};
    const std::vector<SongFormat> none;
    const std::vector<SongFormat> one{vorbis};
    const std::vector<SongFormat> three{wav, mp3, vorbis};
    EXPECT_EQ(SongFormatsNote(none), "Songs do not play on this system yet.");
    EXPECT_EQ(SongFormatsNote(one), "Songs this system plays: Ogg Vorbis.");
    EXPECT_EQ(SongFormatsNote(three), "Songs this system plays: WAV, MP3 and Ogg Vorbis.");
    // The form tells this system's own.
    EXPECT_EQ(MusicForm(std::nullopt).note, SongFormatsNote(SongFormats()));
}

TEST_F(MusicModel, TheFormAttachesChangesOrRemovesTheSongAsAnUnsavedChange)
{
    const std::string song = Utf8(folder / "beat.wav");
    const Form::Press ok = Form::Press::Ok;
    const Form::Press noMusic = Form::Press::Action;
    struct Case {
        const char* what;
        std::optional<Player::Song> before;
        Form::Values typed;
        std::vector<Form::Press> presses;
        std::optional<Player::Song> after;
        bool unsaved;
    };
    const Case cases[] = {
        {"attached", std::nullopt, {song, "250"}, {ok}, Song(250), true},
        {"a negative offset: the steps start before the song", std::nullopt, {song, "-1200"}, {ok}, Song(-1200), true},
        {"spaces around what was typed, an empty offset", std::nullopt, {"  " + song + " ", ""}, {ok}, Song(0), true},
        {"a name in the current folder is made whole", std::nullopt, {"beat.wav", "5"}, {ok}, Song(5), true},
        {"the offset changed", Song(0), {song, "40"}, {ok}, Song(40), true},
        {"the same song and offset again", Song(40), {song, "40"}, {ok}, Song(40), false},
        {"No music", Song(40), {song, "40"}, {noMusic}, std::nullopt, true},
        {"No music with no song", std::nullopt, {"", "0"}, {noMusic}, std::nullopt, false},
        {"No music whatever the offset says", Song(40), {song, "soon"}, {noMusic}, std::nullopt, true},
        {"an empty file's line", Song(40), {"", "40"}, {ok}, std::nullopt, true},
        {"cancelled", Song(40), {"", "7"}, {}, Song(40), false},
        {"a bad value, then cancelled", Song(40), {song, "x"}, {ok}, Song(40), false},
        {"a bad value mended", std::nullopt, {song, "-3"}, {ok, ok}, Song(-3), true},
    };
    // The case that types a bare "beat.wav" needs the test's folder to be the current one. The
    // member `before` is initialised ahead of the constructor's body, so it holds the old folder.
    // The guard is local to the test and puts that folder back before the fixture removes its own.
    struct InFolder {
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(before); }
        const fs::path before = fs::current_path();
    } inFolder(folder);
    // The cases share one model. Each sets its own song first and ends by loading steps.r, which
    // leaves nothing unsaved; without that load, the assertion at the start of the next case would
    // fail after any case that changed the song.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.AttachSong(c.before, false);
        ASSERT_FALSE(model.HasUnsavedChanges()) << "a song the program attaches is nothing unsaved";
        UserPresses(c.typed, c.presses);
        model.Press(Control::Music);
        EXPECT_EQ(model.AttachedSong(), c.after);
        EXPECT_EQ(model.HasUnsavedChanges(), c.unsaved);
        // Nothing unsaved for the next case.
        model.Load(Utf8(folder / "steps.r"));
    }
}

TEST_F(MusicModel, BadValuesAreToldInTheFormAndChangeNothing)
{
    // The limits are 24 hours either way: 86,400 seconds are 86,400,000 ms. The cases just past
    // them differ by a single millisecond.
    const std::string song = Utf8(folder / "beat.wav");
    const struct {
        Form::Values typed;
        const char* said;
    } cases[] = {
        {{song, "12.5"}, "The offset must be a whole number of milliseconds from -86400000 to 86400000"},
        {{song, "abc"}, "not \"abc\""},
        {{song, "86400001"}, "whole number of milliseconds"},
        {{song, "-86400001"}, "whole number of milliseconds"},
        {{song, "1 000"}, "whole number of milliseconds"},
        {{Utf8(folder / "gone.wav"), "0"}, "There is no file of that name"},
        {{Utf8(folder / "songs"), "0"}, "That is a folder"},
        {{song}, "The form is incomplete."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // A refused OK leaves the form open and the presses run out, so the form is cancelled.
        // That gives exactly one message and no song.
        UserPresses(c.typed, {Form::Press::Ok});
        model.Press(Control::Music);
        ASSERT_EQ(messages.size(), 1u);
        // Looks for a part of the message, so a case can name just the words that matter to it,
        // such as the quoted "abc" that repeats what was typed.
        EXPECT_NE(messages[0].find(c.said), std::string::npos) << messages[0];
        EXPECT_FALSE(model.AttachedSong().has_value());
        EXPECT_FALSE(model.HasUnsavedChanges());
    }
    // The limits themselves are good.
    EXPECT_EQ(MusicFromForm({song, "-86400000"}).song->offset, std::chrono::milliseconds(-86400000));
    // Calls the conversion directly, without a model or a form, because only the number's
    // acceptance is in question.
    EXPECT_EQ(MusicFromForm({song, "86400000"}).song->offset, std::chrono::milliseconds(86400000));
}

TEST_F(MusicModel, TheFormShowsTheSongAttachedAndOffersTheSongsThisSystemPlays)
{
    model.AttachSong(Song(-75), false);
    model.Press(Control::Music);
    ASSERT_EQ(view.forms.size(), 1u);
    // This refers into view.forms, to which the second Press adds, so it is read only before that;
    // the later checks take back() afresh.
    const Form& form = view.forms[0];
    EXPECT_EQ(form.title, "Music");
    ASSERT_EQ(form.fields.size(), 2u);
    EXPECT_EQ(form.fields[0].kind, FormField::Kind::File);
    EXPECT_EQ(form.fields[0].value, Utf8(folder / "beat.wav"));
    EXPECT_EQ(form.fields[1].value, "-75");
    EXPECT_EQ(form.action, "No music");
    EXPECT_TRUE(form.actionCloses);
    // Every file last, whatever this system decodes.
    const std::vector<FileFilter>& filters = form.fields[0].filters;
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.back(), (FileFilter{"All files", {"*"}}));
    EXPECT_EQ(filters, SongFileFilters());

    model.AttachSong(std::nullopt, false);
    model.Press(Control::Music);
    EXPECT_EQ(view.forms.back().fields[0].value, "");
    EXPECT_EQ(view.forms.back().fields[1].value, "0");
}

#ifdef __linux__
TEST(SongFileFilters, OfferWhatTheDecoderReads)
{
    const std::vector<FileFilter> filters = SongFileFilters();
    // Two entries: the songs, and the filter for every file that the test above expects last.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].label, "Songs");
    for (const char* pattern : {"*.wav", "*.aiff", "*.flac", "*.ogg", "*.opus", "*.mp3"})
        EXPECT_NE(std::find(filters[0].patterns.begin(), filters[0].patterns.end(), pattern), filters[0].patterns.end()) << pattern;
}
#endif

TEST_F(MusicModel, TheSongIsLockedWhilePlaying)
{
    // The answer is prepared before playing starts. Had a locked control opened the form, the view
    // would have recorded it; once playing stops, the same answer goes through and attaches the
    // song at 10 ms.
    UserPresses({Utf8(folder / "beat.wav"), "10"}, {Form::Press::Ok});
    model.StartStop(true);
    ASSERT_TRUE(model.Controls().Playing());
    EXPECT_FALSE(model.Controls().Enabled(Control::Music));
    // Both ways in are tried, the button and the direct call, since a lock on the button alone
    // would let the second through.
    model.Press(Control::Music);
    model.ChooseMusic();
    EXPECT_TRUE(view.forms.empty()) << "no form while playing";
    model.StartStop(false);
    EXPECT_TRUE(model.Controls().Enabled(Control::Music));
    model.Press(Control::Music);
    EXPECT_EQ(model.AttachedSong(), Song(10));
}

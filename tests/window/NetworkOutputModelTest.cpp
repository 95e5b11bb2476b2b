// The network outputs in the window model: the dialog's checks and test flash through
// the model's form, adding and removing outputs and remembering them, one writer kept
// for an output from one run to the next, and the hint when steps are dropped.

#include "window/WindowModel.h"

#include "playback/ChannelSlots.h"
#include "playback/NetworkWriter.h"
#include "support/Eventually.h"
#include "support/HeldResolver.h"
#include "support/LoopbackReceiver.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "support/RecordingView.h"
#include "window/NetworkOutputForm.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

// In order: protocol, host, port, universe, start channel, level and rate cap. It equals what the
// form yields for this host and universe 1 with the defaults of Values below, so tests can compare
// the two directly.
const NetworkAddress kLights{NetworkProtocol::E131, "192.168.1.50", 0, 1, 1, 255, 40};

// The values go by position, so their order has to be that of the form's fields. The defaults are
// all within range, which leaves a test to spell out just the field it is about.
Form::Values Values(const char* protocol, const char* host, const char* universe, const char* start = "1",
                    const char* level = "255", const char* rate = "40")
{
    return {protocol, host, universe, start, level, rate};
}

struct NetworkModel : ::testing::Test {
    NetworkModel()
    {
        model.Create();
        // Stands in for the settings file. The model hands over changes, not a whole list, and
        // gets back the file as it then is; so outputs that another window wrote in the meantime
        // survive a save from this one.
        model.UseNetworkSettings(file, [this](const std::vector<NetworkOutputChange>& changes) {
            if (!saveError.empty())
                return SavedNetworkSettings{saveError, {}};
            ApplyNetworkOutputChanges(file.outputs, changes);
            // The model may call the saver with no changes, merely to read the file. Such calls
            // are not recorded, so the size of `saved` counts real changes.
            if (!changes.empty())
                saved.push_back(file);
            return SavedNetworkSettings{"", file};
        });
    }

    // In the next form, the user types `values` and presses the buttons in turn, then OK
    // (`accept`) or Cancel; the form's messages go to `messages`.
    void Press(const Form::Values& values, std::vector<Form::Press> presses, bool accept)
    {
        messages.clear();
        // Unlike a real form, this one runs through the presses whatever the checks say, and
        // `accept` alone decides whether the values come back.
        view.fillForm = [this, values, presses, accept](const Form& form) -> std::optional<Form::Values> {
            for (const Form::Press press : presses)
                messages.push_back(form.check(values, press));
            return accept ? std::optional(values) : std::nullopt;
        };
    }

    std::vector<std::string> messages;

    // The settings file as the saver keeps it; other windows may change it meanwhile.
    NetworkSettings file{Cid{7}, {}, {}};
    RecordingView view;
    // The test keeps a share of each port opened, so a use_count of 1 means that nobody else holds
    // it, and anything above that means the model or a run's thread still does.
    std::vector<std::shared_ptr<RecordingPort>> ports;
    std::vector<PortAddress> opened;
    std::vector<NetworkSettings> saved;
    // While this is not empty, the saver fails with it and leaves `file` untouched.
    std::string saveError;
    std::shared_ptr<ManualStepTimer> timer;
    // Declared last and so destroyed first, while the view and the lists that its callbacks write
    // to still exist.
    WindowModel model{view,
                      [this](const PortAddress& address) -> std::shared_ptr<PortWriter> {
                          opened.push_back(address);
                          ports.push_back(std::make_shared<RecordingPort>());
                          return ports.back();
                      },
                      ManualStepTimer::Factory(timer)};
};

TEST_F(NetworkModel, TheFormSaysWhatIsWrongWithWhatWasTyped)
{
    struct Case {
        Form::Values values;
        std::string message;
    };
    // Cases sit at the edge of each range. Eight channels from 505 end at 512, the last slot of a
    // universe, while 506 would need a slot 513. Universe 0 is refused for E1.31 but good for
    // Art-Net, hence the one empty message.
    const Case cases[] = {
        {Values(kE131Choice, "", "1"), "Type the controller's IP address or host name."},
        {Values(kE131Choice, "lights", "0"), "An E1.31 universe is from 1 to 63999."},
        {Values(kE131Choice, "lights", "64000"), "An E1.31 universe is from 1 to 63999."},
        {Values(kArtNetChoice, "lights", "32768"), "An Art-Net port address is from 0 to 32767."},
        {Values(kArtNetChoice, "lights", "0"), ""},
        {Values(kE131Choice, "lights", "1", "506"), "The start channel is from 1 to 505, so that the eight channels fit in the universe."},
        {Values(kE131Choice, "lights", "1", "1", "256"), "The level is from 0 to 255."},
        {Values(kE131Choice, "lights", "1", "1", "255", "0"), "The rate cap is from 1 to 1000 frames a second."},
        {Values(kE131Choice, "lights", "one"), "The universe must be a whole number."},
        {Values(kE131Choice, "lights", "1", "", "255"), "The start channel must be a whole number."},
    };
    for (const Case& c : cases) {
        // The form ends in Cancel even where the values are good, so no case leaves an output
        // behind for the checks after the loop.
        Press(c.values, {Form::Press::Ok}, false);
        EXPECT_FALSE(model.AddNetworkOutput());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message) << c.values[1] << " " << c.values[2];
    }
    EXPECT_TRUE(model.KeptNetworkOutputs().empty());
    EXPECT_TRUE(saved.empty());
}

TEST_F(NetworkModel, AnOutputAddedIsRememberedAndOneRemovedIsForgotten)
{
    // The spaces typed around the address must be gone from the result, or it would not equal
    // kLights.
    Press(Values(kE131Choice, " 192.168.1.50 ", "1"), {Form::Press::Ok}, true);
    EXPECT_EQ(model.AddNetworkOutput(), kLights);
    Press(Values(kArtNetChoice, "strip.local", "0", "9", "128", "25"), {Form::Press::Ok}, true);
    const NetworkAddress strip{NetworkProtocol::ArtNet, "strip.local", 0, 0, 9, 128, 25};
    EXPECT_EQ(model.AddNetworkOutput(), strip);
    EXPECT_EQ(model.KeptNetworkOutputs(), (std::vector<NetworkAddress>{kLights, strip}));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back().outputs, model.KeptNetworkOutputs());
    EXPECT_EQ(saved.back().cid, Cid{7}) << "the installation's CID is kept as it is";

    view.fillForm = [](const Form& form) -> std::optional<Form::Values> {
        // A choice names the start channel only when it is not 1, as "ch9" shows. The text picked
        // here is what tells the model which output to remove.
        EXPECT_EQ(form.fields.at(0).choices, (std::vector<std::string>{"E1.31 192.168.1.50 u1", "Art-Net strip.local u0 ch9"}));
        return Form::Values{"E1.31 192.168.1.50 u1"};
    };
    EXPECT_EQ(model.RemoveNetworkOutput(), kLights);
    EXPECT_EQ(saved.back().outputs, std::vector<NetworkAddress>{strip});

    // Cancelled: nothing changes.
    view.fillForm = {};
    EXPECT_FALSE(model.AddNetworkOutput());
    EXPECT_FALSE(model.RemoveNetworkOutput());
    // Two outputs added and one removed make three saves; the two cancelled forms add none.
    EXPECT_EQ(saved.size(), 3u);
}

TEST_F(NetworkModel, TheListsAddAndRemoveEntriesAskAndTheListFollows)
{
    // Finds an entry by the name shown, because positions shift as outputs come and go. A missing
    // name is reported as a failure and gives -1, so the test goes on rather than reading past the
    // list.
    const auto index = [this](const std::string& name) {
        for (std::size_t i = 0; i < view.portList.size(); ++i) {
            if (view.portList[i].name == name)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << name << " is not listed";
        return -1;
    };
    model.PortPicked(index("LPT2"));
    // Cancelled: the port chosen before is chosen again, and the form was asked with it shown.
    model.PortPicked(index(kAddNetworkOutput));
    ASSERT_EQ(view.forms.size(), 1u);
    EXPECT_EQ(view.portList[static_cast<std::size_t>(view.chosenPort)].name, "LPT2");

    Press(Values(kE131Choice, "192.168.1.50", "1"), {Form::Press::Ok}, true);
    model.PortPicked(index(kAddNetworkOutput));
    EXPECT_EQ(view.portList[static_cast<std::size_t>(view.chosenPort)].address, PortAddress(kLights)) << "an output added is chosen";
    EXPECT_EQ(view.portHint, PortHint(kLights));
    // Starting is what opens the port: the list of opened addresses holds the new output and not
    // LPT2, which was chosen earlier but never played.
    model.StartStop(true);
    EXPECT_EQ(opened, std::vector<PortAddress>{kLights});
    // Locked while playing: a pick, as a key might make it, changes nothing.
    model.PortPicked(index("LPT1"));
    EXPECT_EQ(view.portList[static_cast<std::size_t>(view.chosenPort)].address, PortAddress(kLights));
    model.StartStop(false);

    // Accepts the form just as it was offered, so the output to remove is the one the form had
    // already selected.
    view.fillForm = [](const Form& form) { return std::optional(Form::Values{form.fields.at(0).value}); };
    model.PortPicked(index(kRemoveNetworkOutput));
    EXPECT_TRUE(saved.back().outputs.empty());
    // The entry for removing is listed only while there is an output to remove, so the entry for
    // adding is now the last.
    EXPECT_EQ(view.portList.back().name, kAddNetworkOutput) << "nothing left to remove";
    EXPECT_EQ(view.chosenPort, 0) << "the first port takes the removed output's place";
    EXPECT_EQ(view.portHint, kPortHint);
}

TEST_F(NetworkModel, ASaveThatFailsIsSaid)
{
    saveError = "Permission denied";
    Press(Values(kE131Choice, "192.168.1.50", "1"), {Form::Press::Ok}, true);
    // The output is still added and returned although the save failed; the failure shows up only
    // as a warning.
    EXPECT_EQ(model.AddNetworkOutput(), kLights);
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0], "The network outputs could not be saved for the next run: Permission denied");
}

TEST_F(NetworkModel, TheTestFlashKeepsOneWriterForWhatWasTypedWhileTheFormIsOpen)
{
    const Form::Values lights = Values(kE131Choice, "192.168.1.50", "1");
    const Form::Values other = Values(kE131Choice, "192.168.1.50", "2");
    view.fillForm = [&](const Form& form) -> std::optional<Form::Values> {
        // Two presses with the same values, then one with universe 2. The first port therefore
        // gets two bytes of 0xFF, all eight channels lit, and the second port gets one.
        for (const Form::Values* typed : {&lights, &lights, &other})
            messages.push_back(form.check(*typed, Form::Press::Action));
        EXPECT_EQ(ports.size(), 2u) << "a new writer only for another output";
        EXPECT_GT(ports.back().use_count(), 1) << "kept while the form is open";
        return std::nullopt;
    };
    EXPECT_FALSE(model.AddNetworkOutput());
    EXPECT_EQ(ports.at(0)->Bytes(), (std::vector<std::uint8_t>{0xFF, 0xFF}));
    EXPECT_EQ(ports.at(1)->Bytes(), std::vector<std::uint8_t>{0xFF});
    EXPECT_EQ(messages, (std::vector<std::string>(3, "The eight channels were sent lit.")));
    // Only the test's own share is left. A writer still held here would keep its output in use
    // after the form had gone.
    EXPECT_EQ(ports.back().use_count(), 1) << "the form closed lets its writer go";

    ports.clear();
    opened.clear();
    // The test flash goes through the same checks as OK, and they come before any port is opened.
    Press(Values(kE131Choice, "", "1"), {Form::Press::Action}, false);
    EXPECT_FALSE(model.AddNetworkOutput());
    EXPECT_TRUE(opened.empty()) << "nothing is flashed before the settings are right";
    EXPECT_EQ(messages, std::vector<std::string>{"Type the controller's IP address or host name."});
}

TEST_F(NetworkModel, OutputsOtherWindowsAddedOrRemovedShowWhenTheListOpens)
{
    const NetworkAddress strip{NetworkProtocol::ArtNet, "strip.local", 0, 0, 9, 128, 25};
    Press(Values(kE131Choice, "192.168.1.50", "1"), {Form::Press::Ok}, true);
    ASSERT_EQ(model.AddNetworkOutput(), kLights);
    // Another window removes this one's output and adds its own.
    file.outputs = {strip};
    EXPECT_EQ(view.portList[static_cast<std::size_t>(view.chosenPort)].address, PortAddress(kLights)) << "not before the list opens";
    // Opening the list is the moment at which the model asks the saver for the file's present
    // state, here with no changes of its own to write.
    model.PortListOpens();
    EXPECT_EQ(model.KeptNetworkOutputs(), std::vector<NetworkAddress>{strip});
    // The kept outputs and the list shown differ at this point: kLights is no longer kept, but it
    // stays listed because it is the chosen port, and dropping it would change the user's choice
    // unasked.
    EXPECT_EQ(view.portList[static_cast<std::size_t>(view.chosenPort)].address, PortAddress(kLights)) << "the chosen output stays chosen";
    EXPECT_TRUE(std::any_of(view.portList.begin(), view.portList.end(),
                            [&](const PortListEntry& entry) { return entry.address == PortAddress(strip); }));
    // Chosen no more, it goes at the next look.
    model.PortPicked(0);
    model.PortListOpens();
    EXPECT_FALSE(std::any_of(view.portList.begin(), view.portList.end(),
                             [&](const PortListEntry& entry) { return entry.address == PortAddress(kLights); }));
}

TEST_F(NetworkModel, ChangesThatCannotBeSavedStayAndAreSavedWithTheNextThatCan)
{
    saveError = "Permission denied";
    Press(Values(kE131Choice, "192.168.1.50", "1"), {Form::Press::Ok}, true);
    ASSERT_EQ(model.AddNetworkOutput(), kLights);
    // The saver fails again and returns empty settings. Taking those as the file's contents would
    // wipe out the output just added, so a failed answer must not replace what the model keeps.
    model.PortListOpens();
    EXPECT_EQ(model.KeptNetworkOutputs(), std::vector<NetworkAddress>{kLights}) << "kept in this window";
    saveError.clear();
    // No new change is made here. The addition that failed earlier was held back and goes to the
    // saver again with this look at the list.
    model.PortListOpens();
    EXPECT_EQ(file.outputs, std::vector<NetworkAddress>{kLights}) << "saved once the file can be written";
}

TEST(NetworkModelWithoutSettings, KeepsTheOutputsAddedForThisRun)
{
    RecordingView view;
    std::shared_ptr<ManualStepTimer> timer;
    // UseNetworkSettings is not called on this model, so it has no saver. Opening the list must
    // then leave the added output alone, and with no save tried there is nothing to warn about.
    WindowModel model{view, [](const PortAddress&) -> std::shared_ptr<PortWriter> { return std::make_shared<RecordingPort>(); },
                      ManualStepTimer::Factory(timer)};
    model.Create();
    view.fillForm = [](const Form&) { return std::optional(Values(kE131Choice, "192.168.1.50", "1")); };
    ASSERT_EQ(model.AddNetworkOutput(), kLights);
    model.PortListOpens();
    EXPECT_EQ(model.KeptNetworkOutputs(), std::vector<NetworkAddress>{kLights});
    EXPECT_TRUE(view.warnings.empty());
}

TEST_F(NetworkModel, TheMessageLineSaysWhenOutputsWillNotBeRemembered)
{
    const std::string problem = UnrememberedOutputsText("Permission denied");
    // Replaces the fixture's settings with a saver that fails each time. The problem is passed
    // along with it and must reach the message line at once, before the user has added anything.
    model.UseNetworkSettings(file, [](const std::vector<NetworkOutputChange>&) { return SavedNetworkSettings{"Permission denied", {}}; },
                             problem);
    ASSERT_FALSE(view.portProblems.empty());
    EXPECT_EQ(view.portProblems.back(), problem);
    EXPECT_EQ(problem, "Network outputs added or removed in this run will not be remembered: Permission denied.");
}

TEST_F(NetworkModel, ANetworkOutputKeepsItsWriterFromOneRunToTheNext)
{
    // Chooses the output without going through the form, so the writers counted below all come
    // from playing.
    model.PlayToNetworkOutput(kLights);
    for (int run = 0; run < 2; ++run) {
        model.StartStop(true);
        model.StartStop(false);
    }
    EXPECT_EQ(opened, std::vector<PortAddress>{kLights}) << "one writer, kept alive between runs";

    // Chosen while the last run's thread may still be finishing, then played.
    model.PortPicked(0);
    model.StartStop(true);
    model.StartStop(false);
    // The ended thread may hold its share a moment longer.
    EXPECT_TRUE(Eventually([&] { return ports.front().use_count() == 1; })) << "another port lets the network output go";
}

TEST_F(NetworkModel, ChoosingAnotherPortEndsTheHeldStreamAtOnce)
{
    model.PlayToNetworkOutput(kLights);
    model.StartStop(true);
    model.StartStop(false);
    // With the run's thread finished, whatever share is left besides the test's own is the model's
    // hold on the writer. Without this wait, the check for a count above 1 could pass on the
    // thread's share alone.
    ASSERT_TRUE(Eventually([&] { return model.Timer().LastRunFinished(); }));
    model.PortPicked(view.chosenPort);
    EXPECT_GT(ports.front().use_count(), 1) << "the same output chosen again stays held";
    // No run is started after this pick, so the release has to come from the choice itself.
    model.PortPicked(0);
    EXPECT_TRUE(Eventually([&] { return ports.front().use_count() == 1; })) << "another port chosen, before any ON, lets it go";
}

TEST_F(NetworkModel, OpeningOrCancellingTheFormsLeavesTheHeldStreamAlone)
{
    Press(Values(kE131Choice, "192.168.1.50", "1"), {Form::Press::Ok}, true);
    ASSERT_EQ(model.AddNetworkOutput(), kLights);
    model.StartStop(true);
    model.StartStop(false);
    ASSERT_TRUE(Eventually([&] { return model.Timer().LastRunFinished(); }));
    // The entries for adding and removing are the last two of the list, in that order; the
    // assertions on their kind guard this arithmetic.
    const std::size_t add = view.portList.size() - 2;
    const std::size_t remove = view.portList.size() - 1;
    ASSERT_EQ(view.portList[add].kind, PortListEntry::Kind::AddNetworkOutput);
    ASSERT_EQ(view.portList[remove].kind, PortListEntry::Kind::RemoveNetworkOutput);
    for (const std::size_t entry : {add, remove}) {
        // The user looks at the form and cancels it.
        view.fillForm = [this](const Form&) {
            // Checked from inside the form, since picking either entry moves the list's choice for
            // a moment, and a writer let go then would end the stream even if the user cancels.
            EXPECT_GT(ports.front().use_count(), 1) << "still held while the form shows";
            return std::optional<Form::Values>();
        };
        model.PortPicked(static_cast<int>(entry));
        EXPECT_GT(ports.front().use_count(), 1) << "still held after Cancel";
        EXPECT_EQ(view.portList[static_cast<std::size_t>(view.chosenPort)].address, PortAddress(kLights));
    }
    EXPECT_EQ(opened, std::vector<PortAddress>{kLights}) << "one writer all along";
}

TEST_F(NetworkModel, StepsShorterThanTheCapAllowsAreSaidToBeDropped)
{
    model.PlayToNetworkOutput(kLights);
    // The network output's own hint, with the note while steps are dropped.
    model.ChangeInterval(20);  // 50 a second against a cap of 40
    model.StartStop(true);
    EXPECT_EQ(view.portHint, PortHint(kLights) + "\n" + DroppedStepsNote(kLights, 20));
    EXPECT_FALSE(DroppedStepsNote(kLights, 20).empty());
    // 1000 / 25 is 40 frames a second, exactly the cap, so nothing is dropped and the note goes.
    // At 10 ms it is 100 a second and the note comes back.
    model.ChangeInterval(25);
    EXPECT_EQ(view.portHint, PortHint(kLights));
    model.ChangeInterval(10);
    EXPECT_EQ(view.portHint, PortHint(kLights) + "\n" + DroppedStepsNote(kLights, 10));
    model.StartStop(false);
    // The interval is still 10 ms, but the note belongs to playing and goes when the run stops.
    EXPECT_EQ(view.portHint, PortHint(kLights));
}

// The test flash with real network writers, to a receiver on 127.0.0.1 that checks each
// sequence number follows the last, a clock the test moves, and a name server that answers late.
struct NetworkFlash : ::testing::Test {
    using Clock = NetworkWriter::Clock;

    NetworkFlash() { model.Create(); }

    // Moves the writers' clock on; their keep-alive threads look at it every tick.
    void Advance(Clock::duration by) { ticks.fetch_add(by.count()); }

    LoopbackReceiver receiver{NetworkProtocol::E131};
    const std::shared_ptr<HeldResolver> resolver = std::make_shared<HeldResolver>();
    // Atomic because the writers' threads read it while the test moves it on.
    std::atomic<Clock::rep> ticks{(Clock::time_point{} + std::chrono::hours(1000)).time_since_epoch().count()};
    int writersMade = 0;
    RecordingView view;
    std::shared_ptr<ManualStepTimer> timer;
    WindowModel model{view,
                      [this](const PortAddress& address) -> std::shared_ptr<PortWriter> {
                          ++writersMade;
                          // The form has no port to type: every output goes to the receiver's.
                          NetworkAddress output = std::get<NetworkAddress>(address);
                          // Sends the frames to the port on which the test's receiver listens; the
                          // rest of the address stays as typed.
                          output.port = receiver.Address().port;
                          return std::make_shared<NetworkWriter>(output, E131Source{Cid{9}, "test", 100}, HeldResolver::SharedResolve(resolver),
                                                                 [this] { return Clock::time_point(Clock::duration(ticks.load())); });
                      },
                      ManualStepTimer::Factory(timer)};
};

TEST_F(NetworkFlash, ANameLookedUpOnceServesEveryLaterPressAndTheFlashHoldsBeforeTheStreamEnds)
{
    const Form::Values typed = Values(kE131Choice, "lights.invalid", "1");
    view.fillForm = [&](const Form& form) -> std::optional<Form::Values> {
        // The name server has not answered yet, so the first press can send nothing and says so
        // instead of blocking the form.
        EXPECT_EQ(form.check(typed, Form::Press::Action).find("still being looked up") != std::string::npos, true);
        resolver->Answer("127.0.0.1");
        // Presses repeatedly until the answer has reached the writer. The count of lookups at the
        // end shows that none of these presses asked for the name again.
        EXPECT_TRUE(Eventually([&] { return form.check(typed, Form::Press::Action) == "The eight channels were sent lit."; }));
        auto frame = receiver.Next();
        EXPECT_TRUE(frame && !frame->terminated && frame->slots == std::vector<std::uint8_t>(8, 255));
        EXPECT_TRUE(receiver.Quiet()) << "held, not ended at once";
        // The flash holds; a second after it, the stream ends.
        Advance(NetworkOutputs::kFlashHold);
        for (int i = 0; i < NetworkSender::kTerminatePackets; ++i) {
            frame = receiver.Next();
            EXPECT_TRUE(frame && frame->terminated);
        }
        // Pressed again, the name is not looked up again.
        Advance(std::chrono::seconds(1));
        EXPECT_EQ(form.check(typed, Form::Press::Action), "The eight channels were sent lit.");
        frame = receiver.Next();
        EXPECT_TRUE(frame && !frame->terminated);
        return std::nullopt;
    };
    EXPECT_FALSE(model.AddNetworkOutput());
    EXPECT_EQ(writersMade, 1) << "one writer while the form was open";
    EXPECT_EQ(resolver->Asked(), 1);
    // Cancelled within the hold: the stream ends with the form.
    auto frame = receiver.Next();
    EXPECT_TRUE(frame && frame->terminated);
}

TEST_F(NetworkFlash, TheOutputHeldSinceTheLastRunIsFlashedThroughItsOwnWriterAndShowsItsStepAgain)
{
    resolver->Answer("127.0.0.1");
    // Every step the same: the first may go before the name is looked up.
    for (int row = 1; row < model.Steps().RowCount(); ++row)
        model.WriteStepByte(0x81, row);
    model.PlayToNetworkOutput(NetworkAddress{NetworkProtocol::E131, "lights.invalid", 0, 1, 1, 255, 40});
    model.StartStop(true);
    std::optional<LoopbackReceiver::Frame> frame;
    // Each round fires a step and moves the clock by 100 ms, beyond the 25 ms that a cap of 40
    // frames a second puts between frames. Rounds go on until a frame arrives, because steps sent
    // before the name is resolved may be lost.
    ASSERT_TRUE(Eventually([&] {
        timer->Fire();
        Advance(std::chrono::milliseconds(100));
        frame = receiver.Next(std::chrono::milliseconds(20));
        return frame.has_value();
    }));
    EXPECT_EQ(frame->slots, ChannelSlots(1, 255, 0x81));
    model.StartStop(false);
    ASSERT_TRUE(Eventually([&] { return model.Timer().LastRunFinished(); }));
    // Reads off the frames left from the run until 200 ms pass without one, so that the next frame
    // received is the flash's.
    while (receiver.Next(std::chrono::milliseconds(200))) {
    }
    // Past the rate cap's period, short of a keep-alive's.
    Advance(std::chrono::milliseconds(100));

    view.fillForm = [&](const Form& form) -> std::optional<Form::Values> {
        // Another level, the same stream: still the held writer, whose sequence numbers go on.
        EXPECT_EQ(form.check(Values(kE131Choice, "lights.invalid", "1", "1", "128"), Form::Press::Action), "The eight channels were sent lit.");
        return std::nullopt;
    };
    EXPECT_FALSE(model.AddNetworkOutput());
    EXPECT_EQ(writersMade, 1) << "no second writer under the same CID";
    frame = receiver.Next();
    ASSERT_TRUE(frame);
    // The flash goes out at 255, the held writer's own level, not at the 128 typed in the form.
    EXPECT_EQ(frame->slots, ChannelSlots(1, 255, 0xFF));
    // After the hold, the writer goes back to the last step, 0x81, instead of terminating as a
    // writer made only for the flash does.
    Advance(NetworkOutputs::kFlashHold);
    frame = receiver.Next();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->terminated) << "the held stream goes on";
    EXPECT_EQ(frame->slots, ChannelSlots(1, 255, 0x81)) << "with the step it showed before";
}

} // namespace

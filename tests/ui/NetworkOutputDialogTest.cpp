// The network output's dialog in the Qt face, typed into and clicked as a user does,
// and the port list's entries that add an output and play to it.

#include "WindowFixture.h"

#include "ui/FormDialog.h"
#include "playback/NetworkOutputUrl.h"
#include "window/NetworkOutputForm.h"
#include "window/WindowTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// What the form yields for the values typed below. The four numbers at the end match its last four
// inputs in order, the first of them being the universe; the 0 after the host has no input of its
// own.
const NetworkAddress kLights{NetworkProtocol::E131, "192.168.1.50", 0, 1, 1, 255, 40};

void Retype(QWidget* input, const QString& text)
{
    auto* line = qobject_cast<QLineEdit*>(input);
    // A failed ASSERT leaves only this helper, so the caller carries on after it.
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, text);
}

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

TEST(NetworkOutputDialog, SaysWhatIsWrongFlashesAndTakesWhatWasTyped)
{
    std::vector<NetworkAddress> flashed;
    // The callback runs when the form's action button is pressed with good values. It records the
    // output, and the text it returns is shown in the message line.
    FormDialog dialog(nullptr, NetworkOutputForm(NetworkAddress{}, [&](const NetworkAddress& output) {
                          flashed.push_back(output);
                          return std::string("lit");
                      }));
    dialog.show();
    // In form order: 0 is the protocol, 1 the host and 2 the universe. The other three are left at
    // their defaults, which show up as 1, 255 and 40 in the results.
    const auto inputs = dialog.Inputs();
    ASSERT_EQ(inputs.size(), 6u);
    auto* protocol = qobject_cast<QComboBox*>(inputs[0]);
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol->currentText(), QString::fromUtf8(kE131Choice));

    Retype(inputs[1], QStringLiteral("192.168.1.50"));
    Retype(inputs[2], QStringLiteral("0"));
    Click(dialog.OkButton());
    EXPECT_EQ(dialog.Message()->text(), QStringLiteral("An E1.31 universe is from 1 to 63999."));
    EXPECT_TRUE(dialog.isVisible()) << "the form stays until what is typed is right";
    Click(dialog.ActionButton());
    // The action button runs the same check as OK, so universe 0 never reaches the callback.
    EXPECT_TRUE(flashed.empty());

    Retype(inputs[2], QStringLiteral("1"));
    Click(dialog.ActionButton());
    EXPECT_EQ(flashed, std::vector<NetworkAddress>{kLights});
    EXPECT_EQ(dialog.Message()->text(), QStringLiteral("lit"));

    // The protocol decides the range: the 0 refused for E1.31 above is accepted as an Art-Net
    // universe.
    protocol->setCurrentText(QString::fromUtf8(kArtNetChoice));
    Retype(inputs[2], QStringLiteral("0"));
    Click(dialog.OkButton());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(NetworkOutputFromForm(dialog.Values()).address,
              (NetworkAddress{NetworkProtocol::ArtNet, "192.168.1.50", 0, 0, 1, 255, 40}));
}

struct NetworkPortList : WindowFixture {
    PortBox& box() const { return *window->LPTBox; }

    // Picks the item as a user does, from the list.
    void Pick(const QString& name)
    {
        // findText returns -1 for a name not in the list, which the assert catches before the
        // index is used.
        const int index = box().findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        // setCurrentIndex alone does not emit `activated`, which Qt keeps for a user's choice, so
        // the signal is sent by hand afterwards.
        box().setCurrentIndex(index);
        emit box().activated(index);
    }

    // Keeps the outputs in `file`, which other windows may change meanwhile; each save is recorded.
    WindowModel::SettingsSaver Saver()
    {
        // Works on `file` itself and returns a copy of all it holds, so the window also learns of
        // outputs put there by others. A call without changes is a mere read and is not recorded,
        // which lets a test take an empty `saved` to mean nothing was written.
        return [this](const std::vector<NetworkOutputChange>& changes) {
            ApplyNetworkOutputChanges(file.outputs, changes);
            if (!changes.empty())
                saved.push_back(file);
            return SavedNetworkSettings{"", file};
        };
    }

    // Both the settings the window starts with and the store that Saver() changes; a test plays
    // another window by editing it directly.
    NetworkSettings file{Cid{1}, {}, {}};
    std::vector<NetworkSettings> saved;
};

TEST_F(NetworkPortList, AnOutputAddedInTheDialogIsListedChosenRememberedAndPlayedTo)
{
    window->UseNetworkSettings(file, Saver());
    const QString add = QString::fromUtf8(kAddNetworkOutput);
    // With no outputs there is nothing to remove, so the add entry is the last one. Once an output
    // exists, the remove entry follows it.
    EXPECT_EQ(box().itemText(box().count() - 1), add);

    // Cancelled: the port chosen before stays chosen.
    window->FormDialogs = [](QWidget*, const Form&) { return std::optional<Form::Values>(); };
    Pick(add);
    EXPECT_EQ(box().currentText(), QStringLiteral("LPT1"));

    window->FormDialogs = [](QWidget*, const Form& form) {
        const Form::Values values{kE131Choice, "192.168.1.50", "1", "1", "255", "40"};
        EXPECT_EQ(form.check(values, Form::Press::Ok), "");
        return std::optional(values);
    };
    Pick(add);
    EXPECT_EQ(box().currentText(), QStringLiteral("E1.31 192.168.1.50 u1"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].outputs, std::vector<NetworkAddress>{kLights});
    EXPECT_EQ(box().itemText(box().count() - 1), QString::fromUtf8(kRemoveNetworkOutput));

    Press(window->ONOFFBut);
    ASSERT_TRUE(window->Timer->IsRunning());
    EXPECT_EQ(openedPorts, std::vector<PortAddress>{kLights});
    // The list is locked while playing, so playback stops before the next pick.
    Press(window->ONOFFBut);

    // Answers with the value the form already holds in its first field, which is the only output
    // there is.
    window->FormDialogs = [](QWidget*, const Form& form) { return std::optional(Form::Values{form.fields.at(0).value}); };
    Pick(QString::fromUtf8(kRemoveNetworkOutput));
    EXPECT_EQ(box().findText(QStringLiteral("E1.31 192.168.1.50 u1")), -1);
    EXPECT_EQ(box().currentText(), QStringLiteral("LPT1"));
    EXPECT_TRUE(saved.back().outputs.empty());
}

TEST_F(NetworkPortList, AnOutputForThisRunIsChosenAndNotRemembered)
{
    window->UseNetworkSettings(file, Saver());
    window->PlayToNetworkOutput(kLights);
    EXPECT_EQ(box().currentText(), QStringLiteral("E1.31 192.168.1.50 u1"));
    // The output is chosen in the list, yet no change went through the saver.
    EXPECT_TRUE(saved.empty());
}

TEST_F(NetworkPortList, TheListShowsWhatOtherWindowsSavedWhenItOpens)
{
    window->UseNetworkSettings(file, Saver());
    const NetworkAddress other{NetworkProtocol::E131, "stage-lights-over-the-hall.example.org", 0, 12, 9, 255, 40};
    // Added behind the window's back, after it has taken its settings; the name is missing from
    // the list until the popup opens.
    file.outputs.push_back(other);
    const QString name = QString::fromStdString(NetworkOutputName(other));
    EXPECT_EQ(box().findText(name), -1);
    box().showPopup();
    box().hidePopup();
    const int index = box().findText(name);
    ASSERT_NE(index, -1) << "listed once the list opened";
    EXPECT_EQ(box().itemData(index, Qt::ToolTipRole).toString().toStdString(), NetworkOutputHint(other));

    // Too long for the closed box: cut in the middle, and whole in the hint.
    Pick(name);
    // The argument is a width in pixels, not a number of characters, as the font-metrics check
    // below shows.
    const QString closed = box().ClosedText(90);
    // The cut keeps both ends, so the protocol and the channel stay readable around the ellipsis
    // (U+2026).
    EXPECT_TRUE(closed.startsWith(QStringLiteral("E1.31 s")) && closed.endsWith(QStringLiteral("ch9")) && closed.contains(QChar(0x2026)))
        << closed.toStdString();
    EXPECT_LE(box().fontMetrics().horizontalAdvance(closed), 90);
    EXPECT_TRUE(box().toolTip().contains(name)) << box().toolTip().toStdString();
}

} // namespace

#include "ui/CheckableOverAtSpi.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <cstdint>

// Checked against Debian 12's Qt 6.4.2, whose AT-SPI bridge turns an object's state into
// AT-SPI's without the checkable state, for every object; a screen reader then reads a
// lamp or a channel cell as a thing that cannot be ticked. Once the bridge in use sends
// checkable itself, this stand-in is needless and can go (the ui_atspi check, which asks
// for checkable on the lamps and the cells, passes without it then). Where it cannot
// stand in front of the bridge, the objects are answered by the bridge alone and that
// check fails.

namespace {

// Where Qt's bridge talks to the accessibility bus: the connection it names, and the
// path under which it answers for every accessible object.
const char* const kBridgeConnection = "a11y";
const char* const kObjectsPath = "/org/a11y/atspi/accessible";

// AT-SPI's state numbers (AtspiStateType), the bits of the state set.
enum AtSpiState : int {
    kActive = 1,
    kChecked = 4,
    kEditable = 7,
    kEnabled = 8,
    kFocusable = 11,
    kFocused = 12,
    kMultiSelectable = 18,
    kPressed = 20,
    kSelectable = 22,
    kSelected = 23,
    kSensitive = 24,
    kShowing = 25,
    kVisible = 30,
    kIndeterminate = 32,
    kCheckable = 41,
    kReadOnly = 43,
};

// The state set of a checkable object: what the bridge would send for one, the
// checkable state added.
QList<uint> StateSet(const QAccessible::State& state)
{
    std::uint64_t bits = 0;
    const auto set = [&bits](AtSpiState which, bool on) {
        if (on)
            bits |= std::uint64_t{1} << which;
    };
    set(kActive, state.active);
    set(kEditable, state.editable);
    set(kEnabled, !state.disabled);
    set(kSensitive, !state.disabled);
    set(kSelected, state.selected);
    set(kFocused, state.focused);
    set(kPressed, state.pressed);
    set(kChecked, state.checked);
    set(kIndeterminate, state.checkStateMixed);
    set(kReadOnly, state.readOnly);
    set(kShowing, !state.invisible && !state.offscreen);
    set(kVisible, !state.invisible && !state.offscreen);
    set(kFocusable, state.focusable);
    set(kSelectable, state.selectable || state.extSelectable);
    set(kMultiSelectable, state.multiSelectable);
    set(kCheckable, state.checkable);
    return {static_cast<uint>(bits & 0xffffffffu), static_cast<uint>(bits >> 32)};
}

// The object a path names: the bridge's paths end in the object's id in Qt's cache.
QAccessibleInterface* ObjectAt(const QString& path)
{
    const QString prefix = QLatin1String(kObjectsPath) + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return nullptr;
    bool number = false;
    const QAccessible::Id id = path.mid(prefix.size()).toUInt(&number);
    return number ? QAccessible::accessibleInterface(id) : nullptr;
}

class CheckableStates final : public QDBusVirtualObject {
public:
    explicit CheckableStates(QDBusVirtualObject* bridge)
        : QDBusVirtualObject(bridge)
        , bridge_(bridge)
    {
    }

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!bridge_)
            return false;
        if (message.interface() == QLatin1String("org.a11y.atspi.Accessible") && message.member() == QLatin1String("GetState")) {
            QAccessibleInterface* const object = ObjectAt(message.path());
            if (object && object->isValid() && object->state().checkable)
                return connection.send(message.createReply(QVariant::fromValue(StateSet(object->state()))));
        }
        return bridge_->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> bridge_;
};

// Puts CheckableStates in front of the bridge once the bridge has registered; true when
// it stands there.
bool StandInFrontOfBridge()
{
    QDBusConnection bus{QString::fromLatin1(kBridgeConnection)};
    if (!bus.isConnected())
        return false;
    QObject* const registered = bus.objectRegisteredAt(QLatin1String(kObjectsPath));
    if (dynamic_cast<CheckableStates*>(registered))
        return true;
    auto* const bridge = qobject_cast<QDBusVirtualObject*>(registered);
    if (!bridge)
        return false;
    qDBusRegisterMetaType<QList<uint>>();
    auto* const front = new CheckableStates(bridge);
    bus.unregisterObject(QLatin1String(kObjectsPath));
    if (bus.registerVirtualObject(QLatin1String(kObjectsPath), front, QDBusConnection::SubPath))
        return true;
    // Never leave the objects unanswered.
    delete front;
    bus.registerVirtualObject(QLatin1String(kObjectsPath), bridge, QDBusConnection::SubPath);
    return false;
}

// The bridge registers right after it turns accessibility on; this looks on the next turn.
class BridgeWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QTimer::singleShot(0, qApp, [] { StandInFrontOfBridge(); });
    }
};

} // namespace

void KeepCheckableOverAtSpi()
{
    static BridgeWatch watch;
    static const bool installed = [] {
        QAccessible::installActivationObserver(&watch);
        // The bridge may have started before the window.
        StandInFrontOfBridge();
        return true;
    }();
    (void)installed;
}

#include "screenreaders.h"

#include <QAccessible>

#ifdef QUIB_FOLLOW_A11Y_FLAGS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#endif

namespace forms {

namespace {

#ifdef QUIB_FOLLOW_A11Y_FLAGS
const QString kBus = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
#endif

} // namespace

ScreenReaders *ScreenReaders::instance_ = nullptr;
bool ScreenReaders::alwaysOn_ = false;

void ScreenReaders::prepare()
{
#ifdef QUIB_FOLLOW_A11Y_FLAGS
    alwaysOn_ = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
                !qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS");
    // No session bus (the start names one of no transport then): no accessibility bus either.
    if (!alwaysOn_ && qgetenv("DBUS_SESSION_BUS_ADDRESS") != "disabled:")
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#endif
}

ScreenReaders::ScreenReaders()
{
    instance_ = this;
#ifdef QUIB_FOLLOW_A11Y_FLAGS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (alwaysOn_ || !bus.isConnected())
        return;
    bus.connect(kBus, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // The accessibility bus may come after the game, and go and come again.
    auto *watcher = new QDBusServiceWatcher(
        kBus, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &ScreenReaders::readFlags);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { apply({}); });
    readFlags();
#endif
}

ScreenReaders::~ScreenReaders()
{
    instance_ = nullptr;
}

bool ScreenReaders::listening()
{
    if (!QAccessible::isActive())
        return false;
    return !instance_ || alwaysOn_ || instance_->enabled_ || instance_->screenReaderEnabled_;
}

void ScreenReaders::readFlags()
{
#ifdef QUIB_FOLLOW_A11Y_FLAGS
    // Asked without waiting: the start does not wait for the bus.
    QDBusMessage get = QDBusMessage::createMethodCall(kBus, kPath, kProperties, QStringLiteral("GetAll"));
    get << kStatus;
    // Asked of a bus that is there: never one the session bus would start for the asking.
    get.setAutoStartService(false);
    auto *reply = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<QVariantMap> flags = *call;
        if (flags.isValid())
            apply(flags.value());
        call->deleteLater();
    });
#endif
}

void ScreenReaders::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                      const QStringList &)
{
#ifdef QUIB_FOLLOW_A11Y_FLAGS
    if (interface != kStatus)
        return;
    QVariantMap flags = changed;
    if (!flags.contains(QStringLiteral("IsEnabled")))
        flags.insert(QStringLiteral("IsEnabled"), enabled_);
    if (!flags.contains(QStringLiteral("ScreenReaderEnabled")))
        flags.insert(QStringLiteral("ScreenReaderEnabled"), screenReaderEnabled_);
    apply(flags);
#else
    Q_UNUSED(interface);
    Q_UNUSED(changed);
#endif
}

void ScreenReaders::apply(const QVariantMap &flags)
{
    const bool before = listening();
    enabled_ = flags.value(QStringLiteral("IsEnabled")).toBool();
    screenReaderEnabled_ = flags.value(QStringLiteral("ScreenReaderEnabled")).toBool();
    if (listening() != before)
        emit listeningChanged();
}

} // namespace forms

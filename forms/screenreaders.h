// Whether a screen reader listens, as the desktop's accessibility bus says: its flags IsEnabled and
// ScreenReaderEnabled (org.a11y.Status), which a screen reader turns on as it starts. Qt 6.4 reads
// them once, when the bus appears, and is never told when they change, so a screen reader started
// after the game would find nothing of it. On Linux the game therefore has Qt's bridge join the bus
// whatever the flags say, and follows the flags itself for as long as it runs: its things are on the
// keyboard path, and what changes is announced, only while a screen reader listens. Without one, Qt's
// bridge joins the bus and sends nothing, as no one has asked for anything.
#pragma once

#include <QObject>

namespace forms {

class ScreenReaders : public QObject
{
    Q_OBJECT
public:
    // Before the toolkit starts: where a session bus may carry an accessibility bus, Qt's bridge is
    // asked to join it whatever its flags say (unless the player already asked, through
    // QT_LINUX_ACCESSIBILITY_ALWAYS_ON or AT_SPI_BUS_ADDRESS, for it always to be on).
    static void prepare();

    // Once the toolkit has started: follows the flags until it is destroyed.
    ScreenReaders();
    ~ScreenReaders() override;

    // The one that follows the flags, if any; where none does (a test that starts no toolkit of its
    // own), Qt's bridge alone says whether a screen reader listens.
    static ScreenReaders *instance() { return instance_; }
    // Whether a screen reader listens: Qt's bridge is on and, where the flags are followed, they are on
    // (or the player asked for the bridge always to be on).
    static bool listening();

signals:
    void listeningChanged();

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    void readFlags();
    void apply(const QVariantMap &flags);

    static ScreenReaders *instance_;
    static bool alwaysOn_;
    bool enabled_ = false;
    bool screenReaderEnabled_ = false;
};

} // namespace forms

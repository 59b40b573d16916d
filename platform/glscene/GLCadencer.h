#pragma once

// TGLCadencer: the frame clock of a 3D view. While enabled it calls OnProgress about sixty
// times a second from the event loop with the seconds since the last call and since it
// started.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class TGLCadencer : public QObject {
    Q_OBJECT
public:
    explicit TGLCadencer(QObject* Parent = nullptr);

    void SetEnabled(bool On);
    bool GetEnabled() const { return FTimer.isActive(); }
    // One step now, as the timer takes it.
    void Progress();

    std::function<void(double DeltaTime, double NewTime)> OnProgress;

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    double FLast = 0;
};

#pragma once
// Notices of the page worker to whoever holds something of its page: the
// worker sends them to every listener of the program, so a component need
// not know the worker it stands on. Connections end with their receiver.
#include <QObject>

class TPageWorkerMessageHub : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The worker is clearing its page; receivers drop what refers to it
    // (timers, hooks, pointers into the page).
    void ClearPageWorker(QObject *AWorker);
};

TPageWorkerMessageHub *PageWorkerMessages();

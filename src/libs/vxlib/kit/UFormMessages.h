#pragma once
// Notices every dialog broadcasts about its key and mouse input and about a
// form going away; short-lived pieces (the callout prompt) listen to close.
#include <QObject>

class TFormMessageHub : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void FormKeyDown(QObject *sender, int key, QChar keyChar, Qt::KeyboardModifiers shift);
    void FormMouseDown(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y);
    void FormReleased(QObject *form);
};

TFormMessageHub *FormMessages();

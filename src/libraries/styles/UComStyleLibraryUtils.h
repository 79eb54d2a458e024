#pragma once
// Styles from components and back: the table from a component's published
// property name to the style key (the property's element name in the page
// XML), capturing a style, applying it as one undoable command, and the
// style's preview picture. Everything runs on the UI thread.
#include "libraries/styles/UComStyleLibraryDatas.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TBrimComponent;
class TPropertyCmd;
class TUndoManager;

// Property name to style key; an empty key never takes part.
const QHash<QString, QString> &StyleKeyMap();
// The number of registrations made at start (a name registered twice counts twice).
int StyleKeyRegistrationCount();
void RegisterStyleKey(const QString &APropName, const QString &AStyleKey);
// The style key of a property; empty when it takes no part.
QString StyleKeyOf(const QString &APropName);

// Fills AEntry with the style of the component (a new style ID, its type).
void BuilderComStyleEntry(TBrimComponent *ACom, TComStyleEntry &AEntry);
// Applies a loaded style; the command undoes and redoes exactly the changes.
std::unique_ptr<TPropertyCmd> ApplyStyleToCom(TBrimComponent *ACom, const TComStyleEntry &AStyle, bool AIsLastCom);
// Tests: makes setting a property of a style application fail (true = fail).
void SetStyleApplyFault(std::function<bool(TBrimComponent *ACom, const QString &APropName)> AFault);
// Tells a repeater about a changed property of one of its items.
void NotifyPropChanged(TBrimComponent *ACom, const QString &APropName, const QVariant &ANewValue,
                       const QVariant &AOldValue, bool AIsForce);
// The thumbnail of a captured style: a temporary component of the same type
// with the style, at most 300 by 300 (never enlarged).
QImage MakeStylePreviewBitmap(TBrimComponent *ACom, const TComStyleEntry &AEntry);

// The operations users start on a style library; the style library manager
// holds one of these for its index and current library.
class TComStyleOps
{
public:
    TComStyleOps(TStyleLibraryIndex &AIndex, TStyleLibrary &ACurrentLibrary, QString AUserEmail)
        : FIndex(AIndex), FCurrent(ACurrentLibrary), FUserEmail(std::move(AUserEmail))
    {
    }
    // Captures the style into the current library (the first library in the
    // view of all libraries). Answers the new style ID, empty when nothing was
    // captured; a failure after the files were written raises.
    QString AddComStyle(TBrimComponent *ACom);
    // Applies the style to the components as one undo step; false (logged) on
    // failure.
    bool ApplyStyle2Com(const QList<TBrimComponent *> &AComs, TComStyleEntry &AStyle);
    void SetUndoManager(TUndoManager *A) { FUndoManager = A; }
    std::function<void(TComStyleLibraryActionType)> OnChange;

private:
    TStyleLibraryIndex &FIndex;
    TStyleLibrary &FCurrent;
    QString FUserEmail;
    TUndoManager *FUndoManager = nullptr;
};

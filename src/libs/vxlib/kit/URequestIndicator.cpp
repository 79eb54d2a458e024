/*
 * Adapts the request indicator interface to the shared ProgressIndicator() and to TToast, holding
 * no state of its own.
 */
#include "libs/vxlib/kit/URequestIndicator.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "resources/UHttpUtilsEx.h"

#include <QApplication>
#include <QWidget>

namespace {

class TKitRequestIndicator : public IRequestIndicator
{
public:
    void Show(QObject *AParent) override
    {
        QWidget *parent = qobject_cast<QWidget *>(AParent);
        // A null AParent, or one that is not a widget, falls back to the active window.
        if (!parent)
            parent = QApplication::activeWindow();
        ProgressIndicator()->Show(parent); // nothing without a form
    }
    void Hide() override { ProgressIndicator()->Hide(); }
    void ShowToast(const QString &AText) override { TToast::ShowToast(AText); }
};

} // namespace

void RegisterRequestIndicator()
{
    UHttpUtilsEx::SetIndicator(std::make_shared<TKitRequestIndicator>());
}

/*
 * The widget side of the mind map. The presenter reaches it through IMindMapView to get parent
 * widgets, the menu and the settings, and the frame answers user input by calling the presenter.
 * The two refer to each other, so neither should be used after the other is gone.
 */
#pragma once
// The mind map's frame: tool bar (export, background colour, theme,
// gradient, page numbers, zoom, recycle bin, close), the diagram area, the
// recycle-bin panel and the node menu.
#include "PresenterMindMap.h"

#include <QAction>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class TVxComboColorBox;

class TFrame_MindMap : public QWidget, public IMindMapView
{
    Q_OBJECT
public:
    TFrame_MindMap(TMindMapPresenter *APresenter, QWidget *AParent);

    // These getters lend out widgets that stay owned by the frame. Content placed in them as
    // children is deleted together with the frame.
    QWidget *GetDragParent() override { return Lay_Background; }
    QWidget *GetMindMapParent() override { return Rect_MindMap; }
    QWidget *GetTrashParent() override { return Rect_Trash; }
    TMindMapSettingParams GetMindMapParams() override;
    QMenu *GetMindMapPopupMenu() override { return PopupMenu1; }
    void SetMindMapParams(const TMindMapSettingParams &AParams) override;
    // Does nothing: the controls take their values through SetMindMapParams.
    void BindDataSource() override {}
    void ShowError(const QString &AError) override;
    void SetScaleLable() override;
    void SetBackgroundColor(QRgb AColor) override;
    void UpdateActionList() override;

    // Replaces the message box (tests, scripts); empty shows the box.
    std::function<void(const QString &)> ErrorSink;

    // Created in the constructor and owned through their Qt parents, so other code may use them
    // but must not delete them.
    QWidget *Rect_Top = nullptr;
    QWidget *Lay_Background = nullptr;
    QWidget *Rect_MindMap = nullptr;
    QWidget *Rect_Trash = nullptr;
    QToolButton *Btn_ExportBitmap = nullptr;
    QLabel *Lab_BackgroundColor = nullptr;
    TVxComboColorBox *Color_background = nullptr;
    QLabel *Lab_theme = nullptr;
    QComboBox *Cmb_Theme = nullptr;
    QCheckBox *Chk_Gradient = nullptr;
    QCheckBox *Chk_ShowNumber = nullptr;
    QToolButton *Btn_ScaleSubstract = nullptr;
    QToolButton *Btn_ScaleAdd = nullptr;
    QLabel *Txt_ScaleDisplay = nullptr;
    QToolButton *Btn_Trash = nullptr;
    QToolButton *Btn_Close = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Act_NewChild = nullptr;
    QAction *Act_NewSibling = nullptr;
    QAction *Act_NewChildModul = nullptr;
    QAction *Act_NewSiblingModul = nullptr;
    QAction *Act_Delete = nullptr;
    QAction *Act_Copy = nullptr;
    QAction *Act_Cut = nullptr;
    QAction *Act_PasteChild = nullptr;
    QAction *Act_Rename = nullptr;
    QAction *Act_ExportImage = nullptr;
    QAction *Act_Close = nullptr;

protected:
    // Installed on the parent widget, not on the frame itself, to follow its size.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void SetTexts();
    void StepScale(double ADelta);

    // Borrowed: the frame calls it from its signal handlers and does not delete it.
    TMindMapPresenter *FPresenter = nullptr;
};

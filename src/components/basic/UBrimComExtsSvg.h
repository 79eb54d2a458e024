#pragma once
// The SVG component: an SVG file chosen by the user, copied into the temp
// folder and shown recoloured with the component's colour. Without a usable
// file it draws a placeholder: a white box with a cross and its caption (the
// caption box red when the last file could not be loaded).
#include "components/basic/UBasicIcon.h"
#include "components/core/UBrimComBase.h"

#include <QPointer>

#include <functional>

class TBrimSvg : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)

public:
    using TBrimComponent::TBrimComponent;
    ~TBrimSvg() override;

    const QString &URL() const { return FURL; }
    // Ignored when equal to the current one, empty, or naming no file.
    void SetURL(const QString &AValue);
    void SetColor(TAlphaColor AValue) override;
    // Copies an ".svg" file (any letter case) into the temp folder under a new
    // name and shows the copy; other files and failed copies change nothing.
    void SetSourceURL(const QString &AFileName);
    bool IsBadSVG() const { return FIsBadSVG; }
    TSvgImageControl *SvgImage() const { return FSvgImage; }
    // Changes not yet applied to the SVG control (TBasicIcon's action bits).
    int PendingActions() const { return FPropChangeActions; }

    // Asks the user for a file when the component is double-clicked; tests
    // put their own in. The default is the file-open dialog.
    using TFilePicker = std::function<QString()>;
    static TFilePicker &FilePicker();

    void DblClick() override;
    // A double click on the selected component, which the selection frame
    // covers.
    void DoDoubleClickAfterSelected(float X, float Y) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Asks for an SVG file and shows its copy, with one undo step.
    void PickSourceFile();
    void FreeSvgImage();
    bool LoadSvgFile();

    QString FURL;
    QPointer<TSvgImageControl> FSvgImage;
    int FPropChangeActions = 0;
    bool FIsBadSVG = false;
};

#pragma once
// The previews of the page-tree export dialog, one per form: the text of an
// outline, or the diagram of a tree view or mind map. Each builds what it
// shows from the project and writes exactly that to the file.
#include "pbrimlake/export/UBrimDiagram.h"
#include "pbrimlake/export/UExportTreeOutline.h"
#include "resources/UBrimTypes.h"

#include <QWidget>

class QLabel;
class QScrollArea;

class TCustomDemo : public QWidget
{
    Q_OBJECT
public:
    TCustomDemo(TExportKind AKind, QWidget *AParent = nullptr);

    TExportKind Kind() const { return FKind; }
    TProjectManager *Project() const { return FProject; }
    void SetProject(TProjectManager *Value);
    bool IsShowHideNode() const { return FIsShowHideNode; }
    TProjectTreeScope Scope() const { return FScope; }
    void SetScope(TProjectTreeScope Value) { FScope = Value; }

    void Build(bool AForce, bool AIsShowHideNode);
    virtual bool CanExport() { return true; }
    // Answers an error text, empty on success.
    virtual QString SaveToFile(const QString &AFileName) = 0;
    // The node the preview starts from: the main module for the whole
    // project, the first page selected in the project tree otherwise.
    TBrimAbstractNode *EntryNode() const;

protected:
    virtual void DoSetProject(TProjectManager *) {}
    virtual void DoBuild() = 0;

    bool FIsFirstDo = true;
    TExportKind FKind;
    TProjectManager *FProject = nullptr;
    TProjectTreeScope FScope = esWhole;
    bool FIsShowHideNode = true;
};

class TTextDemo : public TCustomDemo
{
    Q_OBJECT
public:
    TTextDemo(TExportKind AKind, QWidget *AParent = nullptr);
    const QString &Text() const { return FText; }
    QLabel *TextControl() const { return FTextControl; }
    QString SaveToFile(const QString &AFileName) override;

protected:
    void DoBuild() override;

private:
    QScrollArea *FScroll;
    QLabel *FTextControl;
    QString FText;
};

class TDiagramDemo : public TCustomDemo
{
    Q_OBJECT
public:
    TDiagramDemo(TExportKind AKind, QWidget *AParent = nullptr);
    BrimDiagram::TDiagramWorker *Worker() const { return FWorker; }
    BrimDiagram::TDiagramWorkerContent *Content() const { return FWorker->DiagramContent(); }
    BrimDiagram::TDiagramMode Mode() const { return FMode; }
    QString SaveToFile(const QString &AFileName) override;

protected:
    void DoSetProject(TProjectManager *AProject) override;
    void DoBuild() override;

private:
    BrimDiagram::TDiagramWorker *FWorker;
    BrimDiagram::TDiagramMode FMode;
};

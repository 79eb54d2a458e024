/*
 * Checks how presenters own, show and free their views, and how named properties are copied
 * between presenter and control. Two presenter families are covered: one holds a list of views and
 * supports two-way bindings, the other holds a single view and pushes values one way. The small
 * views, presenters and converter defined first are the moving parts: a setter stores its value
 * and then notifies, and the notification makes the bindings copy it. Releasing a presenter puts
 * it in a queue that a timer empties later, so tests that release one must run the event loop
 * before they can expect it to be gone. Each family has its own queue, shared by the tests.
 */
#include <gtest/gtest.h>

#include "talvik/framework/MvpFramework.h"
#include "talvik/framework/MvpViewBinding.h"
#include "talvik/framework/ViewFrame.h"
#include "talvik/framework/__mvpframework.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

// ---- fixtures ------------------------------------------------------------------------

// A button whose class publishes an "Action" property.
class TActionButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QAction *Action READ Action WRITE SetAction)
public:
    explicit TActionButton(QWidget *parent = nullptr) : QPushButton(parent) {}
    QAction *Action() const { return FAction; }
    void SetAction(QAction *a)
    {
        FAction = a;
        if (a)
            connect(this, &QPushButton::clicked, a, &QAction::trigger);
    }

private:
    QAction *FAction = nullptr;
};

class TTestPresenter;

class TTestView : public TFrameView
{
    Q_OBJECT
public:
    // The constructor must be invokable because BindingView gets nothing but the class's
    // meta-object and has to create the view through it.
    Q_INVOKABLE explicit TTestView(QWidget *parent = nullptr) : TFrameView(parent)
    {
        Edt_Name = new QLineEdit(this);
        Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
        // The two action buttons sit one level deeper than the view's direct children, so an
        // action reaches them only if the search goes down the whole tree.
        auto *inner = new QWidget(this);
        Btn_Save = new TActionButton(inner);
        // This name is what an action's object name is compared with once the prefix is taken off.
        // Btn_Plain gets none and so must stay without an action.
        Btn_Save->setProperty("StyleName", QStringLiteral("Save"));
        Btn_Plain = new TActionButton(inner);
        Btn_Close = new QPushButton(this);
        connect(Btn_Close, &QPushButton::clicked, this, &TTestView::Btn_CloseClick);
    }
    void SetPresenter(TMvpPresenter *presenter) override { FPresenter = presenter; }
    // Counts the calls, so a test can tell that showing a presenter reached this view exactly
    // once.
    void BeforeShowView() override { ++ShownCount; }

    void Btn_CloseClick();

    QLineEdit *Edt_Name;
    TActionButton *Btn_Save;
    TActionButton *Btn_Plain;
    QPushButton *Btn_Close;
    int ShownCount = 0;
    TMvpPresenter *FPresenter = nullptr;
};

class TTestPresenter : public TMvpPresenter
{
    Q_OBJECT
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
public:
    explicit TTestPresenter(QObject *owner = nullptr) : TMvpPresenter(owner) {}
    QString UserName() const { return FUserName; }
    void SetUserName(const QString &v)
    {
        FUserName = v;
        // Counted before the notification, so a test can see how many times a binding wrote back,
        // even when the value ends up the same.
        ++SetterCalls;
        // The new value has to be stored first, because the bindings read the property again while
        // this call runs.
        NotifyPropertyChanged(QStringLiteral("UserName"));
    }
    int Size() const { return FSize; }
    void SetSize(int v)
    {
        FSize = v;
        NotifyPropertyChanged(QStringLiteral("Size"));
    }
    // Lets a test announce any name, including one that is no property of the class.
    void Notify(const QString &name) { NotifyPropertyChanged(name); }
    int SetterCalls = 0;

private:
    // Both fields start with recognisable values, since a new binding copies the current value at
    // once and the tests look for it.
    QString FUserName = QStringLiteral("alice");
    int FSize = 9;
};

// A class of its own for the registry test: the default view registered for it does not touch the
// tests that use TTestPresenter.
class TOtherPresenter : public TMvpPresenter
{
    Q_OBJECT
public:
    using TMvpPresenter::TMvpPresenter;
};

void TTestView::Btn_CloseClick()
{
    // The presenter ends itself from inside its own view's event, then the
    // handler goes on touching the view.
    if (!FPresenter->Released())
        FPresenter->Release();
    if (!FPresenter->Released()) {
        ADD_FAILURE() << "not released";
    }
    // A second release must not queue the presenter again; the test that clicks this button checks
    // that the queue count is 1.
    FPresenter->Release();
    // Writes to a child of the view after the release. This works only while the presenter, and
    // with it the view, outlives the running event.
    Edt_Name->setText(QStringLiteral("closing"));
}

// The two directions differ, so a test can tell which one ran: "alice" is shown as "ALICE", and
// "CAROL" typed in the control is stored as "carol".
class TUpperConverter : public TConverterValue
{
public:
    QVariant Convert(const QVariant &v) override { return v.toString().toUpper(); }
    QVariant ConvertBack(const QVariant &v) override { return v.toString().toLower(); }
};

class PresenterTest : public ::testing::Test
{
protected:
    // A new parent for each test. Views still attached to it are freed with it when the fixture
    // goes.
    void SetUp() override { FParent = std::make_unique<QWidget>(); }
    std::unique_ptr<QWidget> FParent;
};

// ---- presenter and views ---------------------------------------------------------------

TEST_F(PresenterTest, TwoWayBindingAndReleaseFromOwnViewEvent)
{
    // Created on the heap because a released presenter deletes itself. The QPointer turns null at
    // that moment, which is how the test notices.
    QPointer<TTestPresenter> p = new TTestPresenter;
    auto *view = static_cast<TTestView *>(dynamic_cast<QWidget *>(p->BindingView(&TTestView::staticMetaObject, FParent.get())));
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->GetViewVisible()); // views start hidden
    p->Show();
    FParent->show();
    EXPECT_TRUE(view->GetViewVisible());

    // The control's property name is trimmed and its case is not strict: " Text " finds the line
    // edit's "text".
    p->BindingProperty(view->Edt_Name, QStringLiteral(" Text "), QStringLiteral("UserName"), TBindingMode::bmTwoWay);
    EXPECT_EQ(view->Edt_Name->text(), QStringLiteral("alice")); // copied once at once

    p->SetUserName(QStringLiteral("bob"));
    EXPECT_EQ(view->Edt_Name->text(), QStringLiteral("bob"));

    view->Edt_Name->setFocus();
    // Puts the cursor at the end without selecting, so that the typed "by" is added to "bob" and
    // gives "bobby" instead of replacing it.
    view->Edt_Name->end(false);
    QTest::keyClicks(view->Edt_Name, QStringLiteral("by"));
    EXPECT_EQ(p->UserName(), QStringLiteral("bob")); // only modified, not complete
    const int calls = p->SetterCalls;
    // Return makes the line edit report that editing is finished. That is the point where the
    // two-way binding writes back, once for the whole edit and not once per key.
    QTest::keyClick(view->Edt_Name, Qt::Key_Return);
    EXPECT_EQ(p->UserName(), QStringLiteral("bobby"));
    EXPECT_EQ(p->SetterCalls, calls + 1);

    QPointer<QWidget> viewGuard = view;
    // The click runs Btn_CloseClick, which releases the presenter twice and then goes on using the
    // view.
    QTest::mouseClick(view->Btn_Close, Qt::LeftButton);
    ASSERT_TRUE(p); // still alive right after the event
    EXPECT_TRUE(p->Released());
    EXPECT_TRUE(Purgatory()->Contains(p));
    EXPECT_EQ(Purgatory()->Count(), 1); // released twice, queued once
    // Waiting runs the event loop, which lets the queue's timer fire and delete the presenter.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.isNull(); }, 60000));
    EXPECT_TRUE(viewGuard.isNull()); // the presenter freed its view
    // With the queue empty the timer has to stop, otherwise it would go on ticking with nothing to
    // do.
    EXPECT_FALSE(Purgatory()->TimerRunning());
}

TEST_F(PresenterTest, QueuedPresenterFreedByOwnerIsDroppedFromQueue)
{
    auto owner = std::make_unique<QObject>();
    // The presenter now has two possible ends, its owner and the queue. Whichever comes first must
    // cancel the other.
    QPointer<TTestPresenter> p = new TTestPresenter(owner.get());
    p->Release();
    EXPECT_TRUE(Purgatory()->Contains(p));
    owner.reset(); // frees the presenter before the tick
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(Purgatory()->Count(), 0);
    EXPECT_FALSE(Purgatory()->TimerRunning());
    QTest::qWait(30); // a tick would free it a second time
}

TEST_F(PresenterTest, GoBackFreesAtOnce)
{
    QPointer<TTestPresenter> p = new TTestPresenter;
    QPointer<QWidget> view = dynamic_cast<QWidget *>(p->BindingView(&TTestView::staticMetaObject, FParent.get()));
    // Asking whether the back key may be handled only answers the question; the presenter is not
    // released by it.
    EXPECT_TRUE(p->CanExecuteKeyEvent(TMVPKeyType::ktHardwareBack));
    EXPECT_FALSE(p->Released());
    // Unlike Release, this does not pass through the queue: presenter and view are gone before the
    // event loop runs again.
    p->GoBack();
    EXPECT_TRUE(p.isNull());
    EXPECT_TRUE(view.isNull());
}

TEST_F(PresenterTest, FreedViewLeavesListAndShowShowsTheRest)
{
    TTestPresenter p;
    auto *a = dynamic_cast<TTestView *>(p.BindingView(&TTestView::staticMetaObject, FParent.get()));
    auto *b = dynamic_cast<TTestView *>(p.BindingView(&TTestView::staticMetaObject, FParent.get()));
    ASSERT_EQ(p.ViewCount(), 2);
    // The view is deleted behind the presenter's back. The presenter has to drop its entry, or the
    // Show below would call into freed memory.
    delete a;
    ASSERT_EQ(p.ViewCount(), 1);
    p.Show();
    // One call, although two views were bound: the remaining view is shown once and the freed one
    // is skipped.
    EXPECT_EQ(b->ShownCount, 1);
    EXPECT_TRUE(b->GetViewVisible());
    p.Hide();
    EXPECT_FALSE(b->GetViewVisible());
}

TEST_F(PresenterTest, AttachingTwiceKeepsOneEntryButHidesAgain)
{
    TTestPresenter p;
    auto *v = new TTestView;
    p.AttachView(v, FParent.get());
    p.Show();
    auto other = std::make_unique<QWidget>();
    // Attaching a view that is already listed moves it to the new parent and hides it again,
    // although Show had made it visible. The list still has one entry.
    p.AttachView(v, other.get());
    EXPECT_EQ(p.ViewCount(), 1);
    EXPECT_FALSE(v->GetViewVisible());
    EXPECT_EQ(v->GetViewParent(), other.get());
    EXPECT_EQ(v->AlignLayout(), TAlignLayout::Client);
    other.release()->deleteLater(); // owns the view now; freed outside this test's scope
}

TEST_F(PresenterTest, ActionsConnectByPrefixAndStyleName)
{
    QAction save;
    save.setObjectName(QStringLiteral("Act_Save"));
    QAction other;
    other.setObjectName(QStringLiteral("Act_Other"));
    TTestPresenter p;
    // The actions are handed over before the view exists and are connected when the view is bound.
    // Without the prefix "Act_Save" becomes "Save", the StyleName of Btn_Save. The other action
    // comes first in the list to show that the name decides and not the position.
    p.BindingAction({&other, &save}, QStringLiteral("Act_"));
    auto *v = dynamic_cast<TTestView *>(p.BindingView(&TTestView::staticMetaObject, FParent.get()));
    EXPECT_EQ(v->Btn_Save->Action(), &save); // found in a nested child
    EXPECT_EQ(v->Btn_Plain->Action(), nullptr);
    QSignalSpy spy(&save, &QAction::triggered);
    p.Show();
    FParent->show();
    QTest::mouseClick(v->Btn_Save, Qt::LeftButton);
    // The click travels from the button's clicked signal to the action's trigger, and a count of 1
    // shows that the two were connected once.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PresenterTest, RegistryDecidesTheDefaultView)
{
    TOtherPresenter none;
    // With no view registered for the class, creating the default binding is no error and leaves
    // the presenter without views.
    none.CreateBinding(FParent.get());
    EXPECT_EQ(none.ViewCount(), 0);

    ViewBindingManager().Add(&TTestView::staticMetaObject, &TOtherPresenter::staticMetaObject);
    // A presenter class can have one registered view; adding the same pair again raises instead of
    // replacing the entry.
    EXPECT_THROW(ViewBindingManager().Add(&TTestView::staticMetaObject, &TOtherPresenter::staticMetaObject),
                 EBrimError);
    TOtherPresenter with;
    with.CreateBinding(FParent.get());
    EXPECT_EQ(with.ViewCount(), 1);
    // The registry outlives the presenters made here, so the entry is taken out by hand, by
    // presenter class.
    ViewBindingManager().Remove(&TOtherPresenter::staticMetaObject);
    EXPECT_FALSE(ViewBindingManager().Contain(&TOtherPresenter::staticMetaObject));
    // A label is a widget but no view of the framework, so it is refused.
    EXPECT_THROW(none.BindingView(&QLabel::staticMetaObject, FParent.get()), EAssertionFailed);
}

// ---- bindings ---------------------------------------------------------------------------

TEST_F(PresenterTest, BindingRules)
{
    // Declared before the controls and therefore destroyed after them: when the presenter goes,
    // its bindings already point at freed controls.
    TTestPresenter p;
    QLineEdit edit;
    QSpinBox spin;
    QLabel label;

    // A converter is applied both ways.
    p.BindingProperty(&edit, QStringLiteral("Text"), QStringLiteral("UserName"), TBindingMode::bmTwoWay,
                      std::make_unique<TUpperConverter>());
    EXPECT_EQ(edit.text(), QStringLiteral("ALICE"));
    edit.setText(QStringLiteral("CAROL"));
    // setText from code does not emit textEdited, so the test sends both signals itself: the first
    // marks the value as modified, the second completes the edit and starts the copy back.
    Q_EMIT edit.textEdited(edit.text());
    Q_EMIT edit.editingFinished();
    EXPECT_EQ(p.UserName(), QStringLiteral("carol"));

    // A path writes into the value held by the control's property.
    p.BindingProperty(&label, QStringLiteral("Font.Size"), QStringLiteral("Size"), TBindingMode::bmOneWay);
    EXPECT_EQ(label.font().pointSizeF(), 9.0);
    // The font is a value, so the binding has to read it, change its size and write the whole font
    // back for the label to change from 9 to 15.
    p.SetSize(15);
    EXPECT_EQ(label.font().pointSizeF(), 15.0);

    // A one-way binding never copies back.
    p.BindingProperty(&spin, QStringLiteral("value"), QStringLiteral("Size"), TBindingMode::bmOneWay);
    spin.setValue(3);
    EXPECT_EQ(p.Size(), 15);

    // This presenter family raises on a name it does not have, while the single-view presenter
    // ignores it.
    EXPECT_THROW(p.Notify(QStringLiteral("Nothing")), EAssertionFailed);
    // The name is blank after trimming, and that counts as missing.
    EXPECT_THROW(p.BindingProperty(&edit, QStringLiteral("  "), QStringLiteral("UserName"), TBindingMode::bmOneWay),
                 EAssertionFailed);
    EXPECT_THROW(p.BindingProperty(nullptr, QStringLiteral("Text"), QStringLiteral("UserName"), TBindingMode::bmOneWay),
                 EAssertionFailed);
    EXPECT_THROW(p.BindingProperty(&edit, QStringLiteral("NoSuch.Part"), QStringLiteral("UserName"),
                                   TBindingMode::bmOneWay),
                 EAssertionFailed);
}

TEST_F(PresenterTest, BindingWithFreedSourceDoesNothing)
{
    TTestPresenter p;
    auto *edit = new QLineEdit;
    p.BindingProperty(edit, QStringLiteral("text"), QStringLiteral("UserName"), TBindingMode::bmTwoWay);
    delete edit;
    p.SetUserName(QStringLiteral("dave")); // no crash, no assertion
    // The binding stays in the list after its control is freed; just its source becomes null, and
    // that makes the copy a no-op.
    EXPECT_EQ(p.BindingList()->Binding(0)->Source(), nullptr);
}

// ---- single-view presenter ----------------------------------------------------------------

class TSingleView : public QWidget, public IMVPView
{
    Q_OBJECT
public:
    explicit TSingleView(QWidget *parent) : QWidget(parent), Lab_Title(new QLabel(this)), Btn_Go(new QPushButton(this)) {}
    void SetPresenter(IMVPPresenter *presenter) override { Presenter = presenter; }
    QLabel *Lab_Title;
    QPushButton *Btn_Go;
    IMVPPresenter *Presenter = nullptr;
};

// Being a QDialog is what matters here: the presenter runs such a view modally, where a plain
// widget is simply shown.
class TSingleDialog : public QDialog, public IMVPView
{
    Q_OBJECT
public:
    explicit TSingleDialog(QWidget *parent) : QDialog(parent) {}
    void SetPresenter(IMVPPresenter *) override {}
};

// Builds one of the two views, depending on the constructor's flag, and counts how often it was
// told that its view exists.
class TSinglePresenter : public TMVPPresenter
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
public:
    explicit TSinglePresenter(bool dialog = false) : FDialog(dialog) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString &t)
    {
        FTitle = t;
        NotifyPropertyChanged(QStringLiteral("Title"));
    }
    void Notify(const QString &n) { NotifyPropertyChanged(n); }
    int Created = 0;

protected:
    // Called through CreateView. The view gets the given parent, which then owns it.
    IMVPView *DoCreateView(QWidget *parent) override
    {
        if (FDialog)
            return new TSingleDialog(parent);
        return new TSingleView(parent);
    }
    void ViewCreated() override { ++Created; }

private:
    bool FDialog;
    QString FTitle = QStringLiteral("first");
};

TEST_F(PresenterTest, SingleViewPresenterPushesOneWayAndRoutesClicks)
{
    TSinglePresenter p;
    p.CreateView(FParent.get());
    EXPECT_EQ(p.Created, 1);
    auto *view = dynamic_cast<TSingleView *>(p.View());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Presenter, &p);

    // The converter works in this family too: the title "first" reaches the label as "FIRST", at
    // once and again on each notification.
    p.Binding(view->Lab_Title, QStringLiteral("text"), QStringLiteral("Title"), std::make_unique<TUpperConverter>());
    EXPECT_EQ(view->Lab_Title->text(), QStringLiteral("FIRST"));
    p.SetTitle(QStringLiteral("second"));
    EXPECT_EQ(view->Lab_Title->text(), QStringLiteral("SECOND"));
    p.Notify(QStringLiteral("NoSuchProperty")); // nothing happens

    QObject *seen = nullptr;
    int closures = 0;
    auto *param = new QObject;
    // Both functions run on one click. The first receives the parameter object passed to Binding,
    // the second is a further closure of which just the calls are counted.
    auto *event = new TBindingEvent([&](QObject *o) { seen = o; }, [&](QObject *) { ++closures; });
    event->Binding(view->Btn_Go, param);
    p.Show();
    FParent->show();
    QTest::mouseClick(view->Btn_Go, Qt::LeftButton);
    EXPECT_EQ(seen, param);
    EXPECT_EQ(closures, 1);

    p.Hide();
    EXPECT_FALSE(view->isVisible());
    delete view; // frees the event and its parameter too
    EXPECT_EQ(p.View(), nullptr);
    // From here on there is no view. Show, Hide and CloseView must then return without doing
    // anything.
    p.Show();
    p.Hide();
    p.CloseView();
}

TEST_F(PresenterTest, SingleViewDialogRunsModally)
{
    TSinglePresenter p(true);
    p.CreateView(FParent.get());
    auto *dialog = qobject_cast<QDialog *>(p.ViewObject());
    ASSERT_TRUE(dialog);
    bool wasVisible = false;
    // Queued before Show, because Show blocks until the dialog closes. The timer fires inside the
    // dialog's own event loop, notes that it is visible and accepts it; without this the test
    // would hang.
    QTimer::singleShot(0, dialog, [&] {
        wasVisible = dialog->isVisible();
        dialog->accept();
    });
    p.Show(); // returns when the dialog closes
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PresenterTest, SingleViewReleaseIsDeferred)
{
    QPointer<TSinglePresenter> p = new TSinglePresenter;
    p->CreateView(FParent.get());
    QPointer<QObject> view = p->ViewObject();
    p->Release();
    // Released twice but queued once, in the queue that belongs to this presenter family.
    p->Release();
    EXPECT_EQ(MVPPurgatory()->Count(), 1);
    ASSERT_TRUE(p);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.isNull(); }, 60000));
    // The view goes together with its presenter, even though its parent widget is still alive.
    EXPECT_TRUE(view.isNull());
}

#include "PresenterTest.moc"

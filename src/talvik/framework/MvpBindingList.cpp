/*
 * Copies values between a presenter and its controls along property paths. Walk resolves a path
 * part by part and stores changed value copies back into the object that holds them. New bindings
 * and presenter changes go through CopyPresenterToSource; a finished user edit arrives in
 * TPropertyBinding::ValueChanged and passes through the list to CopySourceToPresenter. Two marks
 * stop echoes: FWritingSource while a control is written, and FWorkingPropertyBinding while an
 * edit is carried to the presenter, whose own change notice then skips that control.
 */
#include "talvik/framework/MvpBindingList.h"

#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/serial/TalvikSvSerializerRtti.h"

#include <QFont>

namespace {

// Walk ends in this call without returning a value, and FindProperty dereferences its result after
// it; both rely on it never returning.
[[noreturn]] void NotFound(const QString &path)
{
    throw EAssertionFailed(path + QStringLiteral(" property not found."));
}

QMetaProperty FindProperty(const QMetaObject *mo, const QString &name, const QString &path)
{
    auto p = TSvRttiInfo::GetPropertyByName(name, mo);
    if (!p)
        NotFound(path);
    return *p;
}

// Sub-values of a font, the one value type bound by path in practice.
bool FontPart(QFont &font, const QString &part, const QVariant *write, QVariant *read)
{
    const QString p = part.toLower();
    if (p == u"size") {
        if (write)
            font.setPointSizeF(write->toDouble());
        if (read)
            *read = font.pointSizeF();
    } else if (p == u"family") {
        if (write)
            font.setFamily(write->toString());
        if (read)
            *read = font.family();
    } else if (p == u"bold") {
        if (write)
            font.setBold(write->toBool());
        if (read)
            *read = font.bold();
    } else if (p == u"italic") {
        if (write)
            font.setItalic(write->toBool());
        if (read)
            *read = font.italic();
    } else {
        return false;
    }
    return true;
}

// Reads (write == nullptr) or writes the value below `holder` along `parts`.
QVariant Walk(QVariant &holder, const QStringList &parts, int index, const QVariant *write, const QString &path,
              bool &changed)
{
    // Writing "Font.Size" on a control: at index 0 the object branch reads Font as a copy, the
    // call for index 1 changes that copy and sets its changed flag, and the object branch then
    // writes the copy back into the control.
    const QString &name = parts[index];
    const bool last = index == parts.size() - 1;
    if (QObject *o = TSvRttiInfo::ObjectOf(holder)) {
        const QMetaProperty p = FindProperty(o->metaObject(), name, path);
        if (last) {
            if (write) {
                if (!p.write(o, *write))
                    NotFound(path);
                return {};
            }
            return p.read(o);
        }
        QVariant child = p.read(o);
        // A child object is reached by pointer, so writes below it take effect in place and need
        // no writing back; a value child is only a copy.
        if (TSvRttiInfo::ObjectOf(child))
            return Walk(child, parts, index + 1, write, path, changed);
        if (!child.isValid())
            NotFound(path);
        bool sub = false;
        QVariant r = Walk(child, parts, index + 1, write, path, sub);
        // sub is set by writes alone. A path through a value property that has no setter can thus
        // be read, but writing it throws.
        if (sub && !p.write(o, child))
            NotFound(path);
        return r;
    }
    // QFont has no meta-object properties for its parts, so FontPart matches them by name. A path
    // that goes on below a font part ends as not found.
    if (holder.metaType().id() == QMetaType::QFont && last) {
        QFont f = holder.value<QFont>();
        QVariant r;
        if (!FontPart(f, name, write, &r))
            NotFound(path);
        if (write) {
            holder = f;
            changed = true;
        }
        return r;
    }
    if (TSvRttiInfo::IsGadgetType(holder.metaType())) {
        const QMetaProperty p = FindProperty(holder.metaType().metaObject(), name, path);
        if (last) {
            if (write) {
                if (!p.writeOnGadget(holder.data(), *write))
                    NotFound(path);
                // Tells the caller one level up that its copy now differs and has to be stored.
                changed = true;
                return {};
            }
            return p.readOnGadget(holder.constData());
        }
        QVariant child = p.readOnGadget(holder.constData());
        bool sub = false;
        QVariant r = Walk(child, parts, index + 1, write, path, sub);
        if (sub) {
            p.writeOnGadget(holder.data(), child);
            changed = true;
        }
        return r;
    }
    NotFound(path);
}

} // namespace

QVariant ReadPropertyPath(QObject *object, const QString &path)
{
    if (!object)
        NotFound(path);
    QVariant holder = QVariant::fromValue(object);
    bool changed = false;
    return Walk(holder, path.split(u'.'), 0, nullptr, path, changed);
}

void WritePropertyPath(QObject *object, const QString &path, const QVariant &value)
{
    if (!object)
        NotFound(path);
    // Wrapped in a variant so that Walk can treat objects and values alike. The flag is not looked
    // at afterwards, because the top holder is an object and is written in place.
    QVariant holder = QVariant::fromValue(object);
    bool changed = false;
    Walk(holder, path.split(u'.'), 0, &value, path, changed);
}

// ---- TPropertyBinding ------------------------------------------------------------

TPropertyBinding::TPropertyBinding(TBindingList *bindingList) : FBindingList(bindingList)
{
}

TPropertyBinding::~TPropertyBinding()
{
    // The observer is a child object and is deleted only in the QObject destructor, after this
    // class's own members are gone, so its connections are cut here first.
    disconnect(FSourceDestroyed);
    if (FValueLinkObserver)
        FValueLinkObserver->Unobserve();
}

void TPropertyBinding::SetSource(QObject *source)
{
    if (source == FSource)
        return;
    // Only the watch on the old source's end is dropped here. A two-way binding that was already
    // built needs Build again to observe the new source.
    disconnect(FSourceDestroyed);
    FSource = source;
    if (source)
        FSourceDestroyed = connect(source, &QObject::destroyed, this, &TPropertyBinding::SourceFreed);
}

void TPropertyBinding::SourceFreed()
{
    // The binding stays in its list; with no source, both copy methods return early from now on.
    if (FValueLinkObserver)
        FValueLinkObserver->Unobserve();
    FSource = nullptr;
}

void TPropertyBinding::Build()
{
    if (FBindMode != TBindingMode::bmTwoWay)
        return;
    // Build needs the source, its property name and the mode set beforehand. The observer is made
    // once and reused, since Observe drops its earlier connections itself.
    if (!FValueLinkObserver)
        FValueLinkObserver = new TBindControlValueLinkObserver(this, this);
    FValueLinkObserver->Observe(FSource, FSourcePropName);
}

void TPropertyBinding::ValueChanged()
{
    // A change signal raised by our own write into the control is no user edit.
    if (FBindMode != TBindingMode::bmTwoWay || FWritingSource)
        return;
    // Called from the control's signal: a failure must not unwind through the
    // event loop; it is logged instead.
    try {
        FBindingList->SourcePropertyChanged(this);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TPropertyBinding.ValueChanged: ") + QString::fromUtf8(e.what()));
    }
}

void TPropertyBinding::CopyPresenterToSource()
{
    if (!FSource)
        return;
    QVariant v = ReadPropertyPath(FBindingList->Presenter(), FPresenterPropName);
    if (FConverter)
        v = FConverter->Convert(v);
    // While this is set, ValueChanged ignores signals that the write raises. It is reset on the
    // failing path too, because a mark left behind would swallow every later user edit.
    FWritingSource = true;
    try {
        WritePropertyPath(FSource, FSourcePropName, v);
    } catch (...) {
        FWritingSource = false;
        throw;
    }
    FWritingSource = false;
}

void TPropertyBinding::CopySourceToPresenter()
{
    if (!FSource)
        return;
    QVariant v = ReadPropertyPath(FSource, FSourcePropName);
    if (FConverter)
        v = FConverter->ConvertBack(v);
    WritePropertyPath(FBindingList->Presenter(), FPresenterPropName, v);
}

// ---- TBindingList ------------------------------------------------------------------

TBindingList::TBindingList(QObject *presenter) : FPresenter(presenter)
{
}

TBindingList::~TBindingList() = default;

TPropertyBinding *TBindingList::AddBinding(QObject *source, const QString &sourcePropName,
                                           const QString &presenterPropName, TBindingMode mode,
                                           std::unique_ptr<TConverterValue> converter)
{
    if (!source)
        throw EAssertionFailed(QStringLiteral("Assertion failed: binding source"));
    if (sourcePropName.trimmed().isEmpty() || presenterPropName.trimmed().isEmpty())
        throw EAssertionFailed(QStringLiteral("Assertion failed: binding property name"));
    // Each binding is allocated on its own, so the pointers handed out and FWorkingPropertyBinding
    // stay valid when the vector grows.
    auto binding = std::make_unique<TPropertyBinding>(this);
    binding->SetSource(source);
    binding->FSourcePropName = sourcePropName.trimmed();
    binding->FPresenterPropName = presenterPropName.trimmed();
    binding->FBindMode = mode;
    binding->FConverter = std::move(converter);
    binding->Build();
    FPropertyList.push_back(std::move(binding));
    TPropertyBinding *b = FPropertyList.back().get();
    b->CopyPresenterToSource();
    return b;
}

// Returns how many controls were written, not counting the one being copied from. Unlike the
// property lookup, this comparison heeds case: a notice for "text" does not reach a binding made
// with "Text".
int TBindingList::CopyToSources(const QString &presenterPropName)
{
    int copied = 0;
    for (const auto &b : FPropertyList) {
        if (b.get() == FWorkingPropertyBinding || b->FPresenterPropName != presenterPropName)
            continue;
        b->CopyPresenterToSource();
        ++copied;
    }
    return copied;
}

void TBindingList::PresenterPropertyChanged(const QString &presenterPropName)
{
    if (!FEnable)
        return;
    // If the only control bound to "Name" is edited and the presenter then reports "Name",
    // CopyToSources skips that control and returns 0; working keeps this from being taken for an
    // unknown name.
    const bool working = FWorkingPropertyBinding &&
                         FWorkingPropertyBinding->FPresenterPropName == presenterPropName;
    if (CopyToSources(presenterPropName) == 0 && !working)
        throw EAssertionFailed(presenterPropName + QStringLiteral(" property not found."));
}

void TBindingList::PropertyChanged(const QString &presenterPropName)
{
    if (FEnable)
        CopyToSources(presenterPropName);
}

void TBindingList::SourcePropertyChanged(TPropertyBinding *binding)
{
    // Marked before the copy, because the presenter's setter may report the change while it runs.
    // Other controls bound to the same property still get the new value.
    FWorkingPropertyBinding = binding;
    try {
        binding->CopySourceToPresenter();
    } catch (...) {
        // A mark left behind would shut this control out of later presenter changes.
        FWorkingPropertyBinding = nullptr;
        throw;
    }
    FWorkingPropertyBinding = nullptr;
}

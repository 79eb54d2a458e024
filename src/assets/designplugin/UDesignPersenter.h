#pragma once
// The presenter of the design-system panel: signs in with the product's
// account, shows the cached library and then the service's, keeps the cache
// in step, adds sections and resources made from the selected component, and
// applies a clicked resource to the selection as one undo step. Requests are
// asynchronous; every busy state it starts ends on success and failure.
#include "assets/designsystem/UDesignResourceCache.h"
#include "assets/designsystem/UDesignTypes.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class IDesignView
{
public:
    virtual ~IDesignView() = default;
    virtual void ShowLibs(const std::vector<TLibRec> &ALibs) = 0;
    virtual void ShowLib(TLibData *ALib) = 0;
    virtual void SelectEntity(TEntityType AType) = 0;
    virtual std::vector<TAlphaColor> SelectColors() = 0;
    virtual void InputNewSection(TSectionRec &ARec) = 0;
    virtual void AppendSection(TSectionData *ASection) = 0;
    virtual void AppendRes(TResDataBase *ARes, const QString &ASectionID) = 0;
    virtual void ShowError(const QString &AText) = 0;
    virtual void ShowNoSelectionPrompt(const QString &AText) = 0;
    virtual void ShowToast(const QString &AText) = 0;
    virtual void ShowState(const QString &AText, bool AIsError) = 0;
    virtual void Clear() = 0;
    virtual QObject *GetObject() = 0;
    virtual void SetLoaded(bool ALoaded) = 0;
};

class TBrimComponent;

class TDesignPersenter : public IObserver
{
public:
    explicit TDesignPersenter(IDesignView *AView);
    ~TDesignPersenter() override;

    void SignInDesign();
    void SwitchUser(bool IsNeedLoad);
    void Clear();
    void Refresh();
    void LoadLibsFromLocalCache();
    void LoadLibsFromServer(bool AForce);
    void LoadLibDataFromServer(const QString &ALibID);
    void LoadLibDataFromLocalCache(const QString &ALibID);
    void SetSelectedEntity(TEntityType AType);
    void GotoWeb();

    void AddNewSection(const QString &ALibID, TEntityType AEntityType);
    void AddNewResourceFromCom(const QString &ASectionID, const QString &ALibID, TEntityType AResType);
    void ApplyResToComponent(TResDataBase *AResData, const QString &APropName);

    TDesignResourceCache &Cache() { return FCache; }
    QString Token() const { return FToken; }
    QString CurrentUser() const { return FCurrentUser; }

    void DoObserverNotify(TMessageBase *message) override;

private:
    void UpdateLibCanEdit(TLibData *ALib);
    TBrimComponent *SelectedOneCom() const;
    void DoAddColorRes(const QString &ASectionID, const QString &ALibID, TEntityType AResType);
    void DoAddFontStyleRes(const QString &ASectionID, const QString &ALibID, TEntityType AResType);
    void DoAddImageRes(const QString &ASectionID, const QString &ALibID, TEntityType AResType);
    void DoAddComponentRes(const QString &ASectionID, const QString &ALibID, TEntityType AResType);
    // Appends a resource parsed from a reply to its section and shows it.
    void AddResFromReply(const TDesignJson &AJson, const QString &ASectionID, TEntityType AResType,
                         TResDataType ADataType);
    void ShowSending();
    void ShowSendSuccess();
    void ShowSendFailure();
    // Callbacks of requests check this: a presenter that is gone does nothing.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

    IDesignView *FView;
    QString FToken;
    TDesignResourceCache FCache;
    QString FCurrentUser;
};

#pragma once
// A process-wide list of service objects, each found by the interface it
// implements, so that a caller can ask for a capability without a link-time
// tie to its provider. The list does not own the services: each provider
// removes itself before it is freed.
#include <QList>

class IServiceBase
{
public:
    virtual ~IServiceBase() = default;
};

class TBrimServices
{
public:
    TBrimServices() = delete;

    // False for no service and for one already listed. An index inside the
    // list inserts there; any other index appends.
    static bool RegisterService(IServiceBase *AService, int AIndex = -1);
    // False when the service is not listed.
    static bool UnRegisterService(IServiceBase *AService);
    // The first listed service that implements T, in list order.
    template <typename T> static bool Support(T *&AIntf)
    {
        for (IServiceBase *service : List()) {
            if (T *intf = dynamic_cast<T *>(service)) {
                AIntf = intf;
                return true;
            }
        }
        AIntf = nullptr;
        return false;
    }
    static int Count() { return int(List().size()); }

private:
    static QList<IServiceBase *> &List();
};

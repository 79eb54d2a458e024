#pragma once
// The exception classes of the framework. Failures are exceptions; an
// operation catches them at its user-facing boundary.
#include <QString>
#include <exception>

// Base of every exception the program raises itself; carries the message.
class EBrimError : public std::exception
{
public:
    explicit EBrimError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// An error whose message is meant for the user.
class ETalvikError : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

// An expected condition: its message is shown, no error report is made.
class EIngoreInfoError : public ETalvikError
{
public:
    using ETalvikError::ETalvikError;
};

class EFileNotFoundError : public ETalvikError
{
public:
    using ETalvikError::ETalvikError;
};

// The page editor cannot load a page.
class EWorkerLoadPageException : public ETalvikError
{
public:
    using ETalvikError::ETalvikError;
};

// A network service answered with an error.
class ENetworkServerError : public ETalvikError
{
public:
    using ETalvikError::ETalvikError;
};

// An unusable folder path (deliberately not an ETalvikError).
class EDirPathError : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

// Input-output failure carrying the system's message.
class EInOutError : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

// A text that does not convert to the wanted number or value.
class EConvertError : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

// A failed run-time assertion (AssertTrue).
class EAssertionFailed : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

// A built-in resource that must exist does not.
class EResourceNotFound : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

// An operation that is not allowed in the object's present state.
class EInvalidOperation : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

// An index outside a list ("List index out of bounds (N)").
class EListError : public EBrimError
{
public:
    using EBrimError::EBrimError;
};

// A network exchange that could not be made (refused, unreachable, aborted).
class ENetworkConnectionError : public ETalvikError
{
public:
    using ETalvikError::ETalvikError;
};

// A network exchange that ran past its connect or read time-out.
class ENetworkTimeoutError : public ENetworkConnectionError
{
public:
    using ENetworkConnectionError::ENetworkConnectionError;
};

// A reply body larger than the request allows.
class EResponseTooLargeError : public ENetworkServerError
{
public:
    using ENetworkServerError::ENetworkServerError;
};

// A reply whose HTTP status is not the expected one.
class EHttpStatusError : public ENetworkServerError
{
public:
    EHttpStatusError(QString message, int status) : ENetworkServerError(std::move(message)), FStatus(status) {}
    int Status() const noexcept { return FStatus; }

private:
    int FStatus;
};

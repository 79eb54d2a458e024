#pragma once
// Installed font families and, per family, their faces (weights and styles)
// named by a weight style such as Regular, Bold, Light or Semibold. The
// fonts shipped with the program are registered when the families load.
#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

enum class TFontWeight { Thin, UltraLight, Light, Regular, Medium, Semibold, Bold, UltraBold, Black, UltraBlack };

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// One font face.
class TFontInfo
{
public:
    int Weight() const { return FWeight; }
    // Also sets FontWeight.
    void SetWeight(int weight);

    QString Family;
    QString Family2;
    QString DisplayName;
    QString PostScript;
    QString StyleName;
    TFontWeight FontWeight = TFontWeight::UltraBlack;
    bool IsBold = false;
    bool IsItalic = false;
    bool IsDefault = false;
    bool IsUser = false;

    void Assign(const TFontInfo *source);
    bool IsEqual(const TFontInfo &other) const;
    QString ToString() const;
    static TFontWeight ConverFontWeight(int weight);

private:
    int FWeight = 0;
};

// The faces of one family.
class TFontFamilyMember
{
public:
    explicit TFontFamilyMember(QString family) : FFamily(std::move(family)) {}
    const QString &Family() const { return FFamily; }
    std::vector<std::unique_ptr<TFontInfo>> &List() { return FList; }
    const std::vector<std::unique_ptr<TFontInfo>> &List() const { return FList; }
    const QStringList &WeightStyles() const { return FWeigthStyles; }
    // The first face marked default, else the first face.
    TFontInfo *Default() const;

    TFontInfo *GetFontInfoByStyle(TFontStyles styles) const;
    TFontInfo *GetFontInfoByWeightStyle(const QString &styleName) const;
    bool IsContainFontStyle(TFontStyle style) const;
    // Sorts the faces, adds missing basic faces, collects style names and
    // marks the default faces.
    void Prepare();

private:
    QString FFamily;
    std::vector<std::unique_ptr<TFontInfo>> FList;
    QStringList FWeigthStyles;
};

// Lists families and faces of the font system.
class TFamilyLoader
{
public:
    virtual ~TFamilyLoader() = default;
    virtual QString GetDefaultFamily() = 0;
    virtual void GetAvailableFontFamilies(QStringList &families) = 0;
    virtual void GetAvailableFamilyMembers(const QString &family, std::vector<std::unique_ptr<TFontInfo>> &list) = 0;
};

// The loader over Qt's font database.
class TQtFamilyLoader : public TFamilyLoader
{
public:
    QString GetDefaultFamily() override { return {}; }
    void GetAvailableFontFamilies(QStringList &families) override;
    void GetAvailableFamilyMembers(const QString &family, std::vector<std::unique_ptr<TFontInfo>> &list) override;
    // The style name of a face from its full name: the family name (or
    // "Roboto") and a leading "-" removed; the style itself when nothing remains.
    static QString StyleNameOf(const QString &fullName, const QString &family, const QString &style);
};

class TFontManager
{
public:
    using TLoaderFactory = std::function<std::unique_ptr<TFamilyLoader>()>;

    void Load();
    void Clear();
    TFontFamilyMember *FindFamilyMember(const QString &family);
    bool ContainFamily(const QString &family) const;
    const QStringList &AvailableFamilies() const { return FFamilyList; }
    // Tests and other platforms put another loader in place (nullptr: Qt's).
    void SetLoaderFactory(TLoaderFactory factory);

private:
    std::unique_ptr<TFamilyLoader> NewLoader() const;

    QStringList FFamilyList;
    TFontFamilyMember *FDefaultFamilyMember = nullptr;
    std::map<QString, std::unique_ptr<TFontFamilyMember>> FFamilyMembers;
    TLoaderFactory FLoaderFactory;
};

TFontManager *GetFontManager();

// Registers the fonts shipped with the program (once): the built-in ones and
// the icon fonts in "fonts" of the program's "libs" folder; their family names.
QStringList RegisterShippedFonts();

#pragma once
// JSON value forms of the options files: "True"/"False" Booleans, "(a,b)"
// pairs, member look-up without regard to letter case.
#include <QString>

#include <nlohmann/json.hpp>

// The member of an object whose name matches exactly, else the first that
// matches without regard to case; null when there is none.
const nlohmann::ordered_json *FindMemberCI(const nlohmann::ordered_json &object, const char *name);
// Sets a member; an existing member of the same name in another case gets
// the value (keeping its spelling and position).
void SetMemberCI(nlohmann::ordered_json &object, const QString &name, nlohmann::ordered_json value);

// A JSON Boolean, or a text TryStrToBool reads ("True"/"False" in any
// case); false when the value is neither (out untouched).
bool OptionJsonToBool(const nlohmann::ordered_json &value, bool &out);
// An integral JSON number; false otherwise.
bool OptionJsonToInt(const nlohmann::ordered_json &value, int &out);
// A float widened to double, at most 15 significant digits.
double OptionFloatToJson(float value);

QString OptionPairText(int a, int b);       // "(a,b)"
QString OptionPairTextF(double a, double b); // "(1.5,2)"
bool ParseOptionPair(const nlohmann::ordered_json &value, double &a, double &b);

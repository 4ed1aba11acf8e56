/*
 * Holds an application's identity and keeps the texts derived from it up to date. The setters for
 * name, company and version store their value, then rebuild whichever of the version texts, full
 * name and bundle identifier contain it, so getters can return stored strings. Version text is
 * first packed into one decimal number, and the new texts are made from that number rather than
 * from the input.
 */
#include "framework/descriptors/ApplicationDescriptor.h"

#include <algorithm>

namespace Corvane
{
namespace
{
int32 versionPart(const String& token, int position)
{
    const int32 value = std::max(token.getIntValue(), 0);
    switch (position)
    {
        case 0: return std::min(value, int32(2147483)) * 1000;
        case 1: return std::min(value, int32(9)) * 100;
        case 2: return std::min(value, int32(9)) * 10;
        case 3: return std::min(value, int32(9));
        default: return 0;
    }
}
} // namespace

// The literal version texts must agree with the header's default version number: 100 unpacks to
// 0.1.0 and 0.1.0.0.
ApplicationDescriptor::ApplicationDescriptor()
    : name("My Application"),
      displayName(String::empty),
      shortName(String::empty),
      description("My Application Description"),
      company("Corvane"),
      website("https://corvane.example.com"),
      email("support@corvane.example.com"),
      versionString("0.1.0"),
      versionStringFull("0.1.0.0"),
      fullName("My Application v0.1.0"),
      additionalInfo(String::empty),
      architecture("x86_64"),
      buildNumber("0"),
      releaseVersion("0.0.0")
{
    rebuildBundleIdentifier();
}

ApplicationDescriptor::~ApplicationDescriptor() = default;

// Two versions with the same code and name compare equal; nothing else is looked at.
bool ApplicationDescriptor::operator==(const ApplicationDescriptor& other) const
{
    return code == other.code && name == other.name;
}

const String& ApplicationDescriptor::getDisplayName() const
{
    return displayName.isEmpty() ? name : displayName;
}

const String& ApplicationDescriptor::getShortName() const
{
    return shortName.isEmpty() ? name : shortName;
}

const String& ApplicationDescriptor::getVersionString(uint8 format) const
{
    return format == 1 ? versionStringFull : versionString;
}

void ApplicationDescriptor::setVersionNumber(int32 newVersionNumber)
{
    versionNumber = newVersionNumber;
    // The version texts come first because the full name includes versionString.
    rebuildVersionTexts();
    rebuildFullName();
}

void ApplicationDescriptor::setName(const String& newName)
{
    name = newName;
    rebuildBundleIdentifier();
    rebuildFullName();
}

void ApplicationDescriptor::setCompany(const String& newCompany)
{
    company = newCompany;
    rebuildBundleIdentifier();
}

void ApplicationDescriptor::setVersion(const String& versionText)
{
    setVersionNumber(parseVersionNumber(versionText));
}

// Adds up to four dot-separated parts, each at its decimal place: "2.15.3" gives 2000 + 900 + 30 =
// 2930, the 15 being held at 9. Missing parts add nothing, parts after the fourth are ignored, and
// null or empty text gives 0.
int32 ApplicationDescriptor::parseVersionNumber(const String& versionText)
{
    if (versionText.isNullOrEmpty())
        return 0;
    const String text(versionText.trim('.'));
    const String dot(".");
    int32 number = 0;
    int64 start = 0;
    for (int position = 0; start <= text.length() && position < 4; ++position)
    {
        int64 end = text.indexOf(dot, start);
        if (end < 0)
            end = text.length();
        number += versionPart(text.substring(start, end), position);
        start = end + 1;
    }
    return number;
}

// Unpacks the digits again: 1234 gives 1.2.3 and 1.2.3.4. A negative number reads as 0.0.0 here,
// though versionNumber keeps it.
void ApplicationDescriptor::rebuildVersionTexts()
{
    const int32 v = std::max(versionNumber, int32(0));
    const String major(v / 1000, "%i");
    const String minor((v % 1000) / 100, "%i");
    const String patch((v % 100) / 10, "%i");
    const String build(v % 10, "%i");
    versionString = major + "." + minor + "." + patch;
    versionStringFull = versionString + "." + build;
}

void ApplicationDescriptor::rebuildBundleIdentifier()
{
    bundleIdentifier = (String("com.") + company + "." + name).replace(" ", String::empty).toLowerCase();
}

void ApplicationDescriptor::rebuildFullName()
{
    fullName = name + " v" + versionString + " " + architecture;
}
} // namespace Corvane

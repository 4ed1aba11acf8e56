#pragma once

#include "core/misc/IntTypes.h"
#include "core/text/String.h"

namespace Corvane
{
// The identity of an application: code, names, company, version in three forms,
// parameter count. Banks record the application that wrote them from it.
class ApplicationDescriptor
{
public:
    ApplicationDescriptor();
    virtual ~ApplicationDescriptor();

    virtual bool operator==(const ApplicationDescriptor& other) const;
    virtual int32 getCode() const { return code; }
    virtual int32 getVersionNumber() const { return versionNumber; }
    virtual int32 getNumParameters() const { return numParameters; }
    virtual const String& getName() const { return name; }
    // The name when no display name is set.
    virtual const String& getDisplayName() const;
    // The name when no short name is set.
    virtual const String& getShortName() const;
    virtual const String& getDescription() const { return description; }
    virtual const String& getCompany() const { return company; }
    virtual const String& getWebsite() const { return website; }
    virtual const String& getEmail() const { return email; }
    virtual const String& getBundleIdentifier() const { return bundleIdentifier; }
    virtual const String& getFullName() const { return fullName; }
    // Format 0 gives the three-part text, 1 the four-part text.
    virtual const String& getVersionString(uint8 format) const;
    virtual const String& getAdditionalInfo() const { return additionalInfo; }
    virtual const String& getBuildNumber() const { return buildNumber; }
    virtual const String& getReleaseVersion() const { return releaseVersion; }
    virtual void setCode(int32 newCode) { code = newCode; }
    virtual void setVersionNumber(int32 newVersionNumber);
    virtual void setNumParameters(int32 newNumParameters) { numParameters = newNumParameters; }
    virtual void setName(const String& newName);
    virtual void setDisplayName(const String& newDisplayName) { displayName = newDisplayName; }
    virtual void setShortName(const String& newShortName) { shortName = newShortName; }
    virtual void setDescription(const String& newDescription) { description = newDescription; }
    virtual void setCompany(const String& newCompany);
    virtual void setWebsite(const String& newWebsite) { website = newWebsite; }
    virtual void setEmail(const String& newEmail) { email = newEmail; }
    virtual void setAdditionalInfo(const String& info) { additionalInfo = info; }
    virtual void setBuildNumber(const String& newBuildNumber) { buildNumber = newBuildNumber; }
    virtual void setReleaseVersion(const String& newReleaseVersion) { releaseVersion = newReleaseVersion; }
    // Parses "major.minor.patch[.build]" into the packed version number.
    virtual void setVersion(const String& versionText);

    // Packed decimal: thousands major, hundreds minor, tens patch, units build. Minor,
    // patch and build are single digits, so larger parts are held at 9 rather than
    // spilling into the next place.
    static int32 parseVersionNumber(const String& versionText);

private:
    void rebuildVersionTexts();
    void rebuildBundleIdentifier();
    void rebuildFullName();

    int32 code = 0;
    int32 versionNumber = 100;
    int32 numParameters = 0;
    String name;
    String displayName;
    String shortName;
    String description;
    String company;
    String website;
    String email;
    String bundleIdentifier;
    String versionString;
    String versionStringFull;
    String fullName;
    String additionalInfo;
    String architecture;
    String buildNumber;
    String releaseVersion;
};
} // namespace Corvane

/*
 * Pins down what an application descriptor reports when untouched and how its derived texts react
 * to the setters. A version is stored as one decimal number, and both the three-part and the
 * four-part text are made from that number, so a text need not come back as it went in. The name
 * variants, full name and bundle identifier are read again after their sources change, which would
 * expose a value cached too early.
 */
#include "framework/descriptors/ApplicationDescriptor.h"

#include <gtest/gtest.h>

using namespace Corvane;

TEST(ApplicationDescriptor, Defaults)
{
    const ApplicationDescriptor d;
    EXPECT_EQ(d.getName(), String("My Application"));
    EXPECT_EQ(d.getDisplayName(), String("My Application"));
    EXPECT_EQ(d.getShortName(), String("My Application"));
    EXPECT_EQ(d.getVersionNumber(), 100);
    // Argument 0 asks for three parts and 1 for four; 100 splits into 0, 1, 0 and 0.
    EXPECT_EQ(d.getVersionString(0), String("0.1.0"));
    EXPECT_EQ(d.getVersionString(1), String("0.1.0.0"));
    EXPECT_EQ(d.getFullName(), String("My Application v0.1.0"));
    EXPECT_EQ(d.getBundleIdentifier(), String("com.corvane.myapplication"));
    EXPECT_EQ(d.getCompany(), String("Corvane"));
    EXPECT_EQ(d.getReleaseVersion(), String("0.0.0"));
    EXPECT_EQ(d.getBuildNumber(), String("0"));
}

TEST(ApplicationDescriptor, NameVariantsFallBackToTheName)
{
    ApplicationDescriptor d;
    d.setShortName("Short");
    EXPECT_EQ(d.getShortName(), String("Short"));
    EXPECT_EQ(d.getDisplayName(), String("My Application"));
    // The display name was not set so far, so it follows the rename; from setDisplayName on it
    // stands by itself.
    d.setName("Renamed");
    EXPECT_EQ(d.getDisplayName(), String("Renamed"));
    d.setDisplayName("Shown");
    EXPECT_EQ(d.getDisplayName(), String("Shown"));
}

TEST(ApplicationDescriptor, VersionTextsBothWays)
{
    const struct
    {
        const char* text;
        int number;
        const char* three;
        const char* four;
    } cases[] = {
        { "1.0.0", 1000, "1.0.0", "1.0.0.0" },
        { "2.1", 2100, "2.1.0", "2.1.0.0" },
        { "1.2.3.4", 1234, "1.2.3", "1.2.3.4" },
        { "1.2.3.4.5", 1234, "1.2.3", "1.2.3.4" }, // a fifth part counts for nothing
        { ".1.2.", 1200, "1.2.0", "1.2.0.0" },     // outer dots are trimmed
        { "", 0, "0.0.0", "0.0.0.0" },
        { "12.0.1", 12010, "12.0.1", "12.0.1.0" },
        // Parts after the first hold one digit: a larger one stays in its place.
        { "1.12.0", 1900, "1.9.0", "1.9.0.0" },
        { "1.0.10", 1090, "1.0.9", "1.0.9.0" },
        { "1.-3.0", 1000, "1.0.0", "1.0.0.0" },
    };
    // The first part weighs 1000, the next ones 100, 10 and 1. "12.0.1" gives 12 * 1000 + 0 * 100
    // + 1 * 10 = 12010, so the first part may pass 9. "1.12.0" has its 12 held at 9 and gives 1900
    // instead of carrying into 2200, and a negative part counts as 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ApplicationDescriptor d;
        d.setVersion(c.text);
        EXPECT_EQ(d.getVersionNumber(), c.number);
        EXPECT_EQ(d.getVersionString(0).toStdString(), c.three);
        EXPECT_EQ(d.getVersionString(1).toStdString(), c.four);
    }
}

TEST(ApplicationDescriptor, DerivedTextsFollowTheirSources)
{
    ApplicationDescriptor d;
    d.setVersion("1.0.0");
    // The suffix after the version is absent from the untouched descriptor's full name, so the two
    // cases need separate expectations.
    EXPECT_EQ(d.getFullName(), String("My Application v1.0.0 x86_64"));
    d.setCompany("Varrowen");
    EXPECT_EQ(d.getBundleIdentifier(), String("com.varrowen.myapplication"));
    EXPECT_EQ(d.getFullName(), String("My Application v1.0.0 x86_64"));
    d.setName("Brelanza Tollan OD");
    // Company and name go into the identifier in lower case with the spaces dropped.
    EXPECT_EQ(d.getBundleIdentifier(), String("com.varrowen.brelanzatollanod"));
    EXPECT_EQ(d.getFullName(), String("Brelanza Tollan OD v1.0.0 x86_64"));
}

TEST(ApplicationDescriptor, EqualityIsCodeAndName)
{
    ApplicationDescriptor a;
    ApplicationDescriptor b;
    b.setVersion("3.0.0");
    // The versions differ here, 3000 against 100, and do not count; a different code alone is
    // enough to part the two.
    EXPECT_TRUE(a == b);
    b.setCode(1);
    EXPECT_FALSE(a == b);
}

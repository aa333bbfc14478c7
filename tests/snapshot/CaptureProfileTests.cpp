// What the capture options make of pages, short of loading one.
#include "snapshot/AdFilter.h"
#include "snapshot/CaptureProfile.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace lumivane::test {
namespace {

// The rules scoped to hosts go to the documents of the page's and its frames'
// hosts, named as a document's location.hostname spells them.
TEST(CaptureProfile, ScopedHidingGoesToTheHostsThatHaveRules)
{
    CaptureFiles files;
    files.adFilter = std::make_shared<const AdFilter>(compileFilterLists(
        {"xn--bcher-kva.example##.shop-ad\nframe.example##.frame-ad\n~other.example##.wide\n"}));
    const CaptureProfile profile(CaptureOptions {}, files, nullptr);
    const QString call = profile.scopedHidingCall(QUrl(QString::fromUtf8("http://b\xc3\xbc"
                                                                         "cher.example/a")),
        {QStringLiteral("frame.example"), QStringLiteral("plain.example")});
    EXPECT_TRUE(call.contains(QStringLiteral("[\"xn--bcher-kva.example\",\".shop-ad {")))
        << call.toStdString();
    EXPECT_TRUE(call.contains(QStringLiteral("[\"frame.example\",\".frame-ad {")))
        << call.toStdString();
    // A rule for every host but one is in every document already.
    EXPECT_FALSE(call.contains(QStringLiteral("plain.example"))) << call.toStdString();
    EXPECT_FALSE(call.contains(QStringLiteral(".wide"))) << call.toStdString();
    EXPECT_TRUE(
        profile.scopedHidingCall(QUrl(QStringLiteral("http://plain.example/")), {}).isEmpty());

    const CaptureProfile withoutLists(CaptureOptions {}, CaptureFiles {}, nullptr);
    EXPECT_TRUE(
        withoutLists.scopedHidingCall(QUrl(QStringLiteral("http://frame.example/")), {}).isEmpty());
}

} // namespace
} // namespace lumivane::test

/*
 * Follows the catalogue request from the stream manager to the start-up's report, on a clock the
 * tests move by hand. The scripted source answers, the manager reads the catalogue or tries again,
 * and m_initialItemLoaded counts how often start-up was told to go on. Tests that choose their own
 * answer make the manager uninitialised, because initialize is what sends the request.
 */
#include "AssetFixture.h"

#include "AssetManager/ResourceLoadDescriptor.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using Kind = RecordingPopupPresenter::Kind;

class CatalogStartupTests : public AssetFixture { };

TEST_F(CatalogStartupTests, TheCatalogueArrivesAndStartUpGoesOn)
{
    auto& manager = makeManager({ { "a.png", "1" }, { "b.xml", "2" } });
    EXPECT_EQ(m_net->requestCount(catalogUrl()), 1u);
    EXPECT_EQ(manager.descriptorFor(m_net->catalogAddress)->getClassification(), 1);
    EXPECT_EQ(manager.catalog().size(), 2u);
    EXPECT_EQ(m_initialItemLoaded, 1);
    EXPECT_EQ(m_popups->popups().size(), 0u);

    manager.initialize(catalogueReport()); // once only
    settle();
    EXPECT_EQ(m_net->requestCount(catalogUrl()), 1u);
    EXPECT_EQ(m_initialItemLoaded, 1);
}

TEST_F(CatalogStartupTests, AnUnparsableCatalogueStillLetsStartUpGoOn)
{
    auto& manager = makeManager({}, false);
    m_net->files[catalogUrl()] = bytesOf("<allAssets><a><k>broken");
    manager.initialize(catalogueReport());
    settle();
    EXPECT_EQ(m_initialItemLoaded, 1);
    EXPECT_TRUE(manager.catalog().empty());
    EXPECT_EQ(m_popups->popups().size(), 0u);
}

TEST_F(CatalogStartupTests, ACatalogueThatNeverArrivesEndsInTheLoadingFailedPopup)
{
    auto& manager = makeManager({}, false);
    manager.initialize(catalogueReport()); // nothing is served
    settle();
    advance(1);
    settle();
    advance(2);
    settle();
    // The waits between tries double, 1, 2 and then 4 seconds, so requests go out at 0, 1, 3 and
    // 7. Stopping 0.01 short pins the last wait and shows that the popup needs the fourth failure.
    advance(4 - 0.01);
    settle();
    EXPECT_EQ(m_popups->popups().size(), 0u) << "a try is left";
    EXPECT_EQ(m_net->requestCount(catalogUrl()), 3u);
    advance(0.01);
    settle();
    EXPECT_EQ(m_net->requestCount(catalogUrl()), 4u);
    ASSERT_EQ(m_popups->popups().size(), 1u);
    EXPECT_EQ(m_popups->popups()[0].kind, Kind::LoadingFailed);
    EXPECT_EQ(m_initialItemLoaded, 0);
}

TEST_F(CatalogStartupTests, ACatalogueThatFailsOnceIsRetried)
{
    auto& manager = makeManager({}, false);
    // The script is used up before the files are looked at, so the first try fails and the second
    // finds the catalogue.
    m_net->script[catalogUrl()] = { FakeContentDownloader::Reply::failed() };
    m_net->files[catalogUrl()] = bytesOf(catalogXml({ { "x.png", "1" } }));
    manager.initialize(catalogueReport());
    settle();
    EXPECT_EQ(m_initialItemLoaded, 0);
    advance(1);
    settle();
    EXPECT_EQ(m_initialItemLoaded, 1);
    EXPECT_EQ(manager.catalog().size(), 1u);
    EXPECT_EQ(m_popups->popups().size(), 0u);
}

} // namespace
} // namespace tessaly::test

/*
 * Applies a brand profile's presentation choices to the main window's widgets.
 * applyBrandPresentation uses the given RandomIndex to pick the welcome page, banner and links
 * through the chooser functions, and copies each choice into the profile record. It then drives
 * the widgets from that record: it reads the banner's bytes from a numbered file in the program
 * folder and decodes them with showBannerImage, fills the link labels, and loads a skin and an
 * icon when their files exist. The record is both written and read here, so the banner must be
 * copied into it before showBanner looks up its image name.
 */
#include "brand/BrandPresentation.h"

#include "platform/ProgramFolder.h"
#include "ui/AppIcon.h"
#include "ui/GifControl.h"
#include "ui/LinkLabel.h"
#include "ui/PictureControl.h"
#include "ui/SkinData.h"

#include <QByteArray>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumivane {

namespace {

// No banner is anywhere near this; a larger file is treated as damaged.
constexpr std::uintmax_t maxBannerBytes = 16 * 1024 * 1024;

// Returns the whole file as bytes, or nothing when its size cannot be read or exceeds 16 MiB
// (16777216 bytes), so an oversized file is never loaded into memory.
std::optional<std::string> readBannerFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxBannerBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the stream failed without end of file, which returns
    // nothing; a successful read sets neither flag and keeps the bytes.
    if (!in.eof() && in.fail())
        return std::nullopt;
    return bytes;
}

// The banner file keeps its neutral name: its bytes are decoded with the format the image
// name tells, so no file of the program folder is ever renamed or overwritten.
void showBanner(BrandProfile& profile, const BrandWidgets& widgets,
    const std::optional<BannerChoice>& banner, const std::string& programFolder)
{
    // No chosen banner, or one without an image name, hides the whole banner panel.
    if (!banner || banner->imageName.empty()) {
        widgets.panBanner->hide();
        return;
    }
    // Example: banner number 3 reads banner3.dat from the program folder.
    const auto path = joinPath(programFolder, "banner" + std::to_string(banner->number) + ".dat");
    const auto bytes = readBannerFile(path);
    // The format comes from profile.bannerImageName, which applyBrandPresentation copies from this
    // same banner beforehand; a missing, oversized or undecodable file hides the panel.
    if (!bytes || !showBannerImage(widgets, profile.bannerImageName, *bytes))
        widgets.panBanner->hide();
}

void showLinks(const BrandProfile& profile, const BrandWidgets& widgets)
{
    // The links panel shows only when the first caption is non-empty; the second link's label is
    // filled either way.
    widgets.panLinks->setVisible(!profile.link1Caption.empty());
    widgets.lblLink1URL->setCaption(profile.link1Caption);
    widgets.lblLink1URL->setUrl(profile.link1Url);
    widgets.lblLink2URL->setCaption(profile.link2Caption);
    widgets.lblLink2URL->setUrl(profile.link2Url);
}

void loadSkinAndIcon(
    BrandProfile& profile, const BrandWidgets& widgets, const std::string& programFolder)
{
    const auto skin = joinPath(programFolder, "mainskin.dat");
    std::error_code error;
    // exists reports false on a filesystem error, so an unreadable skin path is skipped like a
    // missing one; the skin is applied only after it has loaded.
    if (std::filesystem::exists(skin, error) && widgets.bsSkinData1->loadFromCompressedFile(skin))
        widgets.bsSkinData1->apply();
    // The icon name is recorded even when main.ico is absent and no icon is loaded.
    profile.iconFileName = "main.ico";
    const auto icon = joinPath(programFolder, profile.iconFileName);
    if (std::filesystem::exists(icon, error))
        loadApplicationIcon(icon);
}

} // namespace

// Returns false and changes no visibility when the image name gives no known format or the bytes
// do not decode; otherwise it shows one control, hides the other and sizes the panel to it.
bool showBannerImage(
    const BrandWidgets& widgets, const std::string& imageName, const std::string& bytes)
{
    const auto format = bannerImageFormat(imageName);
    if (!format)
        return false;
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QWidget* shown = nullptr;
    // GIF data goes to the animated control; any other format name is passed to the picture
    // control as the decoder to use.
    if (*format == "gif") {
        if (!widgets.gifBanner->loadFromData(data))
            return false;
        shown = widgets.gifBanner;
        widgets.imgBanner->hide();
    } else {
        if (!widgets.imgBanner->loadFromData(data, format->c_str()))
            return false;
        shown = widgets.imgBanner;
        widgets.gifBanner->hide();
    }
    shown->show();
    // Ten pixels of margin: a 60-pixel-high image gives a 70-pixel panel.
    widgets.panBanner->setFixedHeight(shown->height() + 10);
    return true;
}

void applyBrandPresentation(BrandProfile& profile, const BrandWidgets& widgets,
    const std::string& programFolder, const RandomIndex& random)
{
    profile.welcomePage = chooseWelcome(profile.Welcome, random);

    const auto banner = chooseBanner(profile.Banner, random);
    // When no banner is chosen, the record's earlier banner values stay as they were and still
    // decide the click set-up below.
    if (banner) {
        profile.bannerClickUrl = banner->clickUrl;
        profile.bannerImageName = banner->imageName;
    }
    if (!profile.bannerClickUrl.empty()) {
        // A banner that opens a link is reached by keyboard and named like one.
        for (ClickLabel* picture : {static_cast<ClickLabel*>(widgets.imgBanner),
                 static_cast<ClickLabel*>(widgets.gifBanner)}) {
            picture->setCursor(Qt::PointingHandCursor);
            picture->setFocusPolicy(Qt::TabFocus);
            picture->setAccessibleName(QStringLiteral("Banner"));
            picture->setAccessibleDescription(
                QStringLiteral("Opens ") + QString::fromStdString(profile.bannerClickUrl));
        }
    }
    showBanner(profile, widgets, banner, programFolder);

    // Both link pairs are copied into the record before showLinks, which reads them from there
    // rather than from links.
    const auto links = chooseLinks(profile.Link, random);
    profile.link1Caption = links.link1Caption;
    profile.link1Url = links.link1Url;
    profile.link2Caption = links.link2Caption;
    profile.link2Url = links.link2Url;
    showLinks(profile, widgets);

    loadSkinAndIcon(profile, widgets, programFolder);
}

} // namespace lumivane

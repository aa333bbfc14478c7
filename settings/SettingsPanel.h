#pragma once

#include <string>

namespace lumivane {

class IniFile;

/// Pixels per side the desktop gives the snapshot browser: a larger page does
/// not fit the engine's surfaces, and one of 8192 x 8192 already takes 256 MiB.
inline constexpr int maxBrowserSide = 8192;

/// Seconds a page may take from its navigation to its capture before its row
/// ends "Error": config.ini's [Settings] Timeout, this where it is missing or
/// outside 1..maxRowTimeoutSeconds.
inline constexpr int defaultRowTimeoutSeconds = 30;
inline constexpr int maxRowTimeoutSeconds = 86400;

/// The settings panel's fields and the rules that tie them together. The
/// widgets show these values and forward the user's edits here; the runner,
/// the capture and the ID rule read them where they are used.
class SettingsPanel {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        /// A field changed, by a rule or by loading: the widgets show it again.
        virtual void settingsChanged() = 0;
        /// The snapshot browser takes the browser width and height at once.
        virtual void browserSizeChanged(int width, int height) = 0;
    };

    /// How browser sizes are taken: as given, for a caller that refuses bad
    /// ones itself, or brought into 1..maxBrowserSide wherever they come from
    /// (a field, config.ini), before the browser sees them.
    enum class BrowserSizes { asGiven, limited };

    explicit SettingsPanel(BrowserSizes sizes = BrowserSizes::asGiven)
        : m_browserSizes(sizes)
    {
    }

    void setListener(Listener* listener) { m_listener = listener; }

    const std::string& folder() const { return m_folder; }
    int browserX() const { return m_browserX; }
    int browserY() const { return m_browserY; }
    int thumbX() const { return m_thumbX; }
    int thumbY() const { return m_thumbY; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    bool thumbYEditable() const { return !m_keepAspectRatio; }
    bool skip() const { return m_skip; }
    /// Item index of "Generate File Name From:"; -1 when it shows no entry.
    int linkType() const { return m_linkType; }
    /// "jpg", "gif" or "bmp".
    const std::string& ext() const { return m_ext; }
    /// The per-row limit of both programs; no field shows it, and save() leaves it alone.
    int rowTimeoutSeconds() const { return m_rowTimeoutSeconds; }

    void setFolder(std::string folder);
    void setBrowserX(int width);
    void setBrowserY(int height);
    void setThumbX(int width);
    void setThumbY(int height);
    /// Runs the box's rule whether or not the state changes.
    void setKeepAspectRatio(bool keep);
    void setSkip(bool skip);
    void setLinkType(int index);
    void setExt(std::string ext);

    void load(const IniFile& file);
    /// Writes every key with one rewrite of the file; raises "Unable to write to <path>",
    /// and then the file keeps its old values.
    void save(IniFile& file) const;

private:
    void recomputeThumbY();
    void changed();
    int browserSide(int side) const;

    BrowserSizes m_browserSizes;
    Listener* m_listener = nullptr;
    std::string m_folder;
    int m_browserX = 0;
    int m_browserY = 0;
    int m_thumbX = 0;
    int m_thumbY = 0;
    bool m_keepAspectRatio = false;
    bool m_skip = false;
    int m_linkType = 0;
    std::string m_ext = "jpg";
    int m_rowTimeoutSeconds = defaultRowTimeoutSeconds;
};

} // namespace lumivane

/*
 * Turns the command-line words of a batch run into a BatchOptions, raising UsageError with a
 * message that names the option and what it takes. parseBatchOptions walks the words; each long
 * option goes to parseOption, which looks the name up first among capture options, then the flag
 * table, then the value table, and takes its value either after "=" or from the next word. The
 * value handlers check ranges and formats through the parse helpers here, so every bad value stops
 * the run before any page loads. usageText is the matching help text.
 */
#include "tools/lumivane-batch/BatchOptions.h"

#include "snapshot/CaptureOptions.h"
#include "tools/lumivane-batch/ReportFormat.h"

#include <charconv>
#include <functional>
#include <map>

namespace lumivane::batch {

namespace {

// Whole decimal digits only: no sign, no blanks, no hexadecimal.
std::optional<long long> parseDigits(std::string_view text)
{
    // More than twelve digits is refused outright, so any accepted value is below 10^12 and later
    // arithmetic on it cannot overflow.
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a leading minus for a signed type, so the front check is what refuses
    // "-0"; the end check refuses trailing text, as in "12a". A leading "+" or blank is never
    // accepted by from_chars.
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '-')
        return std::nullopt;
    return value;
}

int parseInRange(const std::string& option, const std::string& text, long long low, long long high)
{
    const auto value = parseDigits(text);
    // Bounds are checked before the cast below, so the narrowing to int only ever sees values
    // within [low, high].
    if (!value || *value < low || *value > high) {
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to "
            + std::to_string(high) + ", not \"" + text + "\"");
    }
    return static_cast<int>(*value);
}

// Seconds with up to three decimals ("2", "0.5"), as milliseconds.
int parseSeconds(const std::string& option, const std::string& text)
{
    // Splits at the first dot; "1.2.3" leaves the fraction "2.3", which parseDigits then refuses.
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    const auto seconds = parseDigits(whole);
    // No fraction counts as zero, so "2" reads as 2 seconds.
    const auto part = fraction.empty() ? std::optional<long long>(0) : parseDigits(fraction);
    // Refuses ".5" (no whole part), "2." (dot without digits) and "1.2345" (four decimals). The
    // whole seconds are bounded here, before the multiplication below.
    if (!seconds || !part || fraction.size() > 3 || (dot != std::string::npos && fraction.empty())
        || *seconds > maxTimeoutSeconds) {
        throw UsageError(option + " takes seconds from 0.001 to "
            + std::to_string(maxTimeoutSeconds) + " (at most three decimals), not \"" + text
            + "\"");
    }
    // Pads the fraction to milliseconds: "0.5" gives "500" and 500 ms; "2.05" gives "050" and 2050
    // ms; "2" gives "000" and 2000 ms.
    fraction.resize(3, '0');
    const long long ms = *seconds * 1000 + *parseDigits(fraction);
    // Catches what the first check lets through: "0" or "0.000" give 0 ms, and a fraction on the
    // largest whole value goes past the limit.
    if (ms < 1 || ms > maxTimeoutSeconds * 1000LL)
        throw UsageError(option + " must be more than 0 and at most "
            + std::to_string(maxTimeoutSeconds) + " seconds, not \"" + text + "\"");
    return static_cast<int>(ms);
}

SizeOption parseSize(const std::string& option, const std::string& text)
{
    // Splits at the first 'x': "800x600" gives 800 and 600; "300x" gives 300 with no height; "300"
    // has no 'x' and is refused, as are "x600" and "800x6x".
    const auto x = text.find('x');
    const std::string width = text.substr(0, x);
    const std::string height = x == std::string::npos ? "" : text.substr(x + 1);
    const auto w = parseDigits(width);
    const auto h = height.empty() ? std::optional<long long>() : parseDigits(height);
    // The one-billion bound keeps each side within int for the casts below. Zero passes here.
    if (x == std::string::npos || !w || (!height.empty() && !h) || *w > 1000000000
        || (h && *h > 1000000000)) {
        throw UsageError(
            option + " takes WIDTHxHEIGHT in pixels (for example 800x600), not \"" + text + "\"");
    }
    SizeOption size {static_cast<int>(*w), std::nullopt};
    if (h)
        size.height = static_cast<int>(*h);
    return size;
}

Shard parseShard(const std::string& option, const std::string& text)
{
    const auto slash = text.find('/');
    // "auto/N" takes 0 as a placeholder index and marks the shard for the scheduler to fill in.
    const bool fromScheduler = text.substr(0, slash) == "auto";
    const auto k = fromScheduler ? std::optional<long long>(0) : parseDigits(text.substr(0, slash));
    // Without a slash there is no count, so "auto" and "3" are both refused.
    const auto n = slash == std::string::npos ? std::nullopt : parseDigits(text.substr(slash + 1));
    // Example: "2/5" is accepted; "5/5" is refused because K must be below N; "0/0" fails N >= 1.
    if (!k || !n || *n < 1 || *n > maxShards || *k >= *n) {
        throw UsageError(option + " takes K/N with 0 <= K < N <= " + std::to_string(maxShards)
            + " (for example 0/3), or auto/N, not \"" + text + "\"");
    }
    return {static_cast<int>(*k), static_cast<int>(*n), fromScheduler};
}

template <typename T>
T pickWord(
    const std::string& option, const std::string& text, const std::map<std::string, T>& words)
{
    // An exact, case-sensitive match; "JPG" does not select jpg.
    const auto found = words.find(text);
    if (found != words.end())
        return found->second;
    std::string choices;
    // std::map iterates in key order, so the message lists choices alphabetically, e.g. "bmp, gif,
    // jpg, png, webp" for --format.
    for (const auto& [word, value] : words)
        choices += (choices.empty() ? "" : ", ") + word;
    throw UsageError(option + " takes one of " + choices + ", not \"" + text + "\"");
}

using ValueHandler
    = std::function<void(BatchOptions&, const std::string& option, const std::string&)>;
using FlagHandler = std::function<void(BatchOptions&)>;

const std::map<std::string, ValueHandler>& valueOptions()
{
    // Built once on first call and shared afterwards. Each handler gets the option name so its
    // error can quote it. Handlers assign, so an option given twice keeps its last value.
    static const std::map<std::string, ValueHandler> handlers {
        {"--folder",
            [](BatchOptions& o, const std::string&, const std::string& v) { o.folder = v; }},
        {"--list-format",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.listFormat = pickWord<ListFormat>(n, v,
                    {{"url", ListFormat::oneUrlPerLine}, {"pipe", ListFormat::pipe},
                        {"comma", ListFormat::comma}});
            }},
        {"--ids",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                // The two words map to the numeric scheme stored in linkType: md5 to 0, url to 1.
                o.linkType = pickWord<int>(n, v, {{"md5", 0}, {"url", 1}});
            }},
        {"--browser",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.browser = parseSize(n, v);
            }},
        {"--thumb",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.thumb = parseSize(n, v);
            }},
        {"--format",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.ext = pickWord<std::string>(n, v,
                    {{"jpg", "jpg"}, {"gif", "gif"}, {"bmp", "bmp"}, {"png", "png"},
                        {"webp", "webp"}});
            }},
        {"--quality",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.quality = parseInRange(n, v, 1, 100);
            }},
        {"--page-images",
            [](BatchOptions& o, const std::string&, const std::string& v) { o.pageImages = v; }},
        {"--jobs",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.jobs = parseInRange(n, v, 1, maxJobs);
            }},
        {"--per-host",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.perHost = parseInRange(n, v, 0, maxJobs);
            }},
        {"--timeout",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.timeoutMs = parseSeconds(n, v);
            }},
        {"--delay",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.delayMs = parseInRange(n, v, 0, maxDelayMs);
            }},
        {"--retries",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.retries = parseInRange(n, v, 0, maxRetries);
            }},
        {"--memory-limit",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.memoryLimitMiB = parseInRange(n, v, 0, maxMemoryLimitMiB);
            }},
        {"--report",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                // The result is dropped: this call is made only so an unsuitable report name is
                // dealt with before the name is stored.
                reportFormatOf(n, v);
                o.report = v;
            }},
        {"--gallery",
            [](BatchOptions& o, const std::string&, const std::string& v) { o.gallery = v; }},
        {"--shard",
            [](BatchOptions& o, const std::string& n, const std::string& v) {
                o.shard = parseShard(n, v);
            }},
    };
    return handlers;
}

const std::map<std::string, FlagHandler>& flagOptions()
{
    // Each yes/no setting has an on and an off form that assign the same field, so whichever comes
    // last on the command line wins.
    static const std::map<std::string, FlagHandler> handlers {
        {"--keep-aspect", [](BatchOptions& o) { o.keepAspect = true; }},
        {"--no-keep-aspect", [](BatchOptions& o) { o.keepAspect = false; }},
        {"--skip", [](BatchOptions& o) { o.skip = true; }},
        {"--no-skip", [](BatchOptions& o) { o.skip = false; }},
        {"--dry-run", [](BatchOptions& o) { o.dryRun = true; }},
        {"--quiet", [](BatchOptions& o) { o.quiet = true; }},
        {"--help", [](BatchOptions& o) { o.help = true; }},
        {"--version", [](BatchOptions& o) { o.version = true; }},
    };
    return handlers;
}

// Checked now, so a bad value ends the run before any page loads.
void addCaptureOption(
    BatchOptions& options, const CaptureOptionKind& kind, const std::string& value)
{
    // The value is applied to a throwaway CaptureOptions only to test it; the real options are set
    // later from the stored pairs.
    CaptureOptions scratch;
    try {
        setCaptureOption(scratch, kind, value, kind.option);
    } catch (const CaptureOptionError& error) {
        // Rethrown as UsageError so the caller has one error type to handle for every bad
        // argument.
        throw UsageError(error.what());
    }
    // Appended, not replaced, so repeatable options such as --header accumulate in the order
    // given.
    options.capture.emplace_back(kind.option, value);
}

// A capture option at args[i]; advances i past its value.
void parseCaptureOption(BatchOptions& options, const CaptureOptionKind& kind,
    const std::vector<std::string>& args, std::size_t& i)
{
    const std::string& arg = args[i];
    const auto equals = arg.find('=');
    if (!kind.takesValue) {
        if (equals != std::string::npos)
            throw UsageError(kind.option + " takes no value");
        // A capture flag is stored with the value "1", the same form config.ini uses for such
        // settings.
        addCaptureOption(options, kind, "1");
    } else if (equals != std::string::npos) {
        // The value is everything after the first '=', so "--header=Cookie: a=b" keeps "Cookie:
        // a=b" whole.
        addCaptureOption(options, kind, arg.substr(equals + 1));
    } else if (i + 1 >= args.size()) {
        throw UsageError(kind.option + " needs a value");
    } else {
        // The next word is taken as the value whatever it looks like, even if it starts with "--".
        addCaptureOption(options, kind, args[++i]);
    }
}

// One "--name", "--name VALUE" or "--name=VALUE" at args[i]; advances i past its value.
void parseOption(BatchOptions& options, const std::vector<std::string>& args, std::size_t& i)
{
    const std::string& arg = args[i];
    const auto equals = arg.find('=');
    // With no '=', npos makes substr return the whole word as the name.
    const std::string name = arg.substr(0, equals);
    // Capture options are tried first, so a capture option sharing a name with an entry of the two
    // tables below would always win.
    if (const CaptureOptionKind* kind = findCaptureOption(name)) {
        parseCaptureOption(options, *kind, args, i);
        return;
    }
    if (const auto flag = flagOptions().find(name); flag != flagOptions().end()) {
        if (equals != std::string::npos)
            throw UsageError(name + " takes no value");
        flag->second(options);
        return;
    }
    const auto handler = valueOptions().find(name);
    if (handler == valueOptions().end())
        throw UsageError("unknown option \"" + name + "\" (see --help)");
    if (equals != std::string::npos) {
        handler->second(options, name, arg.substr(equals + 1));
        return;
    }
    if (i + 1 >= args.size())
        throw UsageError(name + " needs a value");
    // As with capture options, the next word is the value even if it looks like an option:
    // "--folder --quiet" sets the folder to "--quiet".
    handler->second(options, name, args[++i]);
}

} // namespace

BatchOptions parseBatchOptions(const std::vector<std::string>& args)
{
    BatchOptions options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    // The loop index is passed by reference so parseOption can step past a value it consumed.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A bare "--" ends option parsing; every later word is an operand, even one starting with
        // "-".
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (!optionsEnded && arg.size() > 2 && arg.compare(0, 2, "--") == 0)
            parseOption(options, args, i);
        else if (!optionsEnded && arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option \"" + arg + "\" (see --help)");
        else
            operands.push_back(arg);
    }
    // Help and version skip the operand checks, so "--help" alone is valid.
    if (options.help || options.version)
        return options;
    if (operands.empty())
        throw UsageError("no LISTFILE given (use - to read the list from standard input)");
    if (operands.size() > 1)
        throw UsageError("only one LISTFILE may be given, not \"" + operands[1] + "\" as well");
    options.listFile = operands.front();
    return options;
}

std::string usageText()
{
    // A raw string literal: the text prints exactly as laid out here, line breaks and alignment
    // included.
    return R"(Usage: lumivane-batch [options] LISTFILE        (LISTFILE may be - for stdin)
       lumivane-batch merge [--report FILE] [--gallery FILE.html] REPORT...
Makes a thumbnail of every page of a URL list, without a window. merge makes one report (in list
order) and one gallery of the reports of a run's shards, CSV or JSON Lines; it refuses reports
of different lists and names any shard whose report is missing.

  --folder DIR            output folder (created if missing); default: Folder from config.ini
  --list-format url|pipe|comma   line format of LISTFILE (default url: one URL per line)
  --ids md5|url           ID scheme for url-format lines (default: LinkType from config.ini, else md5)
  --browser WxH           viewport / page image size (default 800x600)
  --thumb WxH             thumbnail size (default 200x150); with aspect lock on, H may be omitted ("300x")
  --keep-aspect | --no-keep-aspect   thumbnail height from the aspect formula (default on)
  --format jpg|gif|bmp|png|webp   thumbnail format (default jpg); png is lossless 8-bit RGB
  --quality N             quality of jpg and webp thumbnails, 1 to 100 (default 90)
  --skip | --no-skip      skip rows whose thumbnail file exists (default skip)
  --page-images DIR       also write each full-size page image as a 32-bit BMP named <ID>.bmp
  --jobs N                pages loaded in parallel; default: adapts to the cores and memory this
                          process may use (affinity mask, cgroup CPU quota and memory limit, else
                          the host's), starting at two pages per core and adding pages while
                          cores idle and memory allows, fewer when it is short
  --per-host N            at most N pages of one host at a time (default 4, 0 for no limit);
                          rows of other hosts go first meanwhile
  --timeout SEC           per-page limit from navigation to capture (default: Timeout from
                          config.ini, else 30); over it is "Error"
  --delay MS              extra wait after the page is ready, before capture (default 0)
  --retries N             try a row again up to N times (default 0) when it failed for a passing
                          reason (connection refused, reset or closed, its time limit, HTTP 429,
                          502, 503, 504), after 1 s, 2 s, 4 s...; all its tries share N + 1 timeouts
  --memory-limit MIB      a page whose renderer holds more memory is ended "Error" (default 1024,
                          0 for no limit)
  --report FILE           one row per list row, in list order: FILE.csv is CSV, FILE.jsonl JSON Lines;
                          fields number,id,url,status,file,millis,error,http_status,final_url,
                          title,capture_millis,attempts,load_millis,settle_millis,write_millis,
                          settled_by,thumb_hash,blank,list,shard,warning
  --gallery FILE.html     an HTML page of the thumbnails to review, filter and search; written
                          as rows end, so an interrupted run leaves a usable page
  --shard K/N             process only rows whose 0-based index i has i mod N == K
  --shard auto/N          K from SLURM_ARRAY_TASK_ID or else JOB_COMPLETION_INDEX

Capture options (also read from config.ini's [Capture] section: UserAgent, Header1, Header2...,
Cookies, Proxy, Insecure=1, ColorScheme, Hide1, Hide2..., HideConsent=1, Style, Script, WaitFor,
Scale, FullPage=1, FullPageMax, BlockAds=1, FilterList1, FilterList2...):
  --user-agent STRING     the User-Agent sent, for example --user-agent "Mozilla/5.0 (X11) Thumbs/1"
  --header 'NAME: VALUE'  a request header sent to each row's own origin only (repeatable),
                          for example --header 'Authorization: Bearer abc123'
  --cookies FILE          cookies from a Netscape cookies.txt (as curl and browser exports write),
                          set before the first row loads, for example --cookies cookies.txt
  --proxy URL             send every request through a proxy, loopback included,
                          for example --proxy http://127.0.0.1:3128 (http, https, socks4, socks5)
  --insecure              accept certificate errors (self-signed internal hosts);
                          without it such a row is "Error: certificate ..."
  --color-scheme light|dark   what prefers-color-scheme reports, for example --color-scheme dark
  --hide SELECTOR         hide the elements a CSS selector matches (repeatable),
                          for example --hide '#chat-widget'
  --hide-consent          hide the consent overlays of common consent-management platforms and
                          release the scroll lock they leave, for example --hide-consent
  --style FILE            CSS added to every page, for example --style clean.css
  --script FILE           JavaScript run in every page when it has loaded, before the capture; an
                          error goes to the report's warning field and the page is still
                          captured, for example --script open-details.js
  --wait-for SELECTOR     capture only once the selector matches (then 200 ms more to draw);
                          a row where it never does within --timeout is "Error: ... never
                          appeared", for example --wait-for '#chart canvas'
  --scale N               draw pages at N device pixels per CSS pixel (1 to 4, default 1) and
                          shrink that larger page image, for sharp text, for example --scale 2
  --full-page             the page image is the whole document, shown whole and settled again;
                          the thumbnail keeps the thumbnail width and takes the page's aspect,
                          for example --full-page
  --full-page-max PX      the tallest full-page image in its pixels (1 to 32768, default 16384),
                          for example --full-page --full-page-max 8000
  --block-ads             block the ad and tracker requests of EasyList and EasyPrivacy and hide
                          the elements their rules name; reads the lists the package
                          webext-ublock-origin-chromium installs, for example --block-ads
  --filter-list FILE      apply another filter list in Adblock Plus syntax (repeatable), with or
                          without --block-ads, for example --filter-list my-rules.txt

  --dry-run               print the rows as TSV (number, ID, URL, status) and capture nothing
  --quiet                 no progress line
  --help, --version

Options not given fall back to the desktop program's config.ini (in the program folder, or
for an installed copy $XDG_CONFIG_HOME/lumivane/config.ini), then to the defaults.
Exit status: 0 every row Success or Skipped, 1 some row Error, 2 bad usage or unreadable list,
130/143 interrupted by SIGINT/SIGTERM (the report is still written).
)";
}

} // namespace lumivane::batch

#!/usr/bin/python3
"""Writes a generated bench corpus into a folder and prints its page paths, one a line.

    make_corpus.py tricky DIR    about 40 pages whose content arrives or moves after load
    make_corpus.py modern DIR    50 pages built like today's sites

Serve DIR with bench/page_server.py (the pages use its /_slow, /_json, /_hold, /_events and
/_ws answers). Every page has its own two-colour background from the first paint, and all
that arrives late is dark and sits in one area, so a capture taken too early is still closest
to its own page's settled picture: check_thumbs.py can tell "not settled" from "wrong page".
"""
import os
import shutil
import sys

from PIL import Image, ImageDraw

FONTS = "/usr/share/fonts/truetype/dejavu"
LEFT_HUES = [0, 60, 120, 180, 240, 300]
RIGHT_HUES = [22, 67, 112, 157, 202, 247, 292, 337, 90]


def background(i):
    left = LEFT_HUES[i % len(LEFT_HUES)]
    right = RIGHT_HUES[(i // len(LEFT_HUES)) % len(RIGHT_HUES)]
    return (f"linear-gradient(90deg,hsl({left},70%,62%) 50%,hsl({right},70%,62%) 50%)")


STYLE = """
html,body{margin:0;height:100%}
body{font:18px/1.4 'DejaVu Sans',sans-serif;color:#111;background:BACKGROUND}
h1{margin:0;padding:20px 40px 6px;font-size:30px}
p.note{margin:0 40px 20px;font-size:16px}
.late{position:absolute;left:40px;top:150px;width:440px;height:260px}
.dark{background:#111}
.big{font:bold 60px/1.05 'DejaVu Sans',sans-serif}
.small{position:absolute;left:520px;top:160px;font-size:13px}
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def page(i, title, note, body, head="", script=""):
    style = STYLE.replace("BACKGROUND", background(i))
    return (f"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{title}</title>"
            f"<style>{style}</style>{head}</head><body><h1>{title}</h1>"
            f"<p class=\"note\">{note}</p>{body}"
            + (f"<script>{script}</script>" if script else "") + "</body></html>\n")


def make_images(folder):
    os.makedirs(f"{folder}/img", exist_ok=True)
    for name, (width, height) in {"dark": (440, 260), "tile": (140, 120),
                                  "hero": (300, 200), "photo": (360, 240)}.items():
        picture = Image.new("RGB", (width, height), (17, 17, 17))
        draw = ImageDraw.Draw(picture)
        for x in range(0, width, 40):
            draw.rectangle([x, 0, x + 6, height], fill=(60, 60, 60))
        picture.save(f"{folder}/img/{name}.png")
    os.makedirs(f"{folder}/fonts", exist_ok=True)
    shutil.copy(f"{FONTS}/DejaVuSerif-Bold.ttf", f"{folder}/fonts/serif-bold.ttf")
    shutil.copy(f"{FONTS}/DejaVuSansMono-Bold.ttf", f"{folder}/fonts/mono-bold.ttf")


DRAW_LATE = "document.getElementById('late').classList.add('dark');"


def canvas_drawing(duration):
    return f"""
const c=document.getElementById('late'),g=c.getContext('2d'),t0=performance.now();
g.fillStyle='#111';
function step(t){{const f=Math.min(1,(t-t0)/{duration});g.fillRect(0,0,440*f,260);
if(f<1)requestAnimationFrame(step);}}
requestAnimationFrame(step);"""


def tricky(folder):
    """(file, title, note, body, head, script) of every tricky page; some add extra files."""
    late = '<div id="late" class="late"></div>'
    dark = '<div class="late dark"></div>'
    canvas = '<canvas id="late" class="late" width="440" height="260"></canvas>'
    img = 'src="/_slow/img/dark.png?ms={ms}&amp;p={i}"'
    pages = []

    def add(title, note, body, head="", script="", extra=None):
        i = len(pages) + 1
        pages.append((i, f"t{i:02d}.html", f"T{i:02d} {title}", note,
                      body.replace("{i}", str(i)), head.replace("{i}", str(i)),
                      script.replace("{i}", str(i)), extra))

    add("static", "Nothing arrives late.", dark)
    add("image 0.3 s", "One image answered after 300 ms.",
        f'<img class="late" {img.format(ms=300, i="{i}")}>')
    add("image 1.5 s", "One image answered after 1.5 s.",
        f'<img class="late" {img.format(ms=1500, i="{i}")}>')
    add("six images", "Six images answered after 150 to 900 ms.",
        '<div class="late">' + "".join(
            f'<img width="140" height="120" style="margin:0 6px 6px 0" '
            f'src="/_slow/img/tile.png?ms={150 * k}&amp;p={{i}}">' for k in range(1, 7)) + "</div>")
    add("background image", "A CSS background image answered after 800 ms.",
        '<div class="late" style="background:url(/_slow/img/dark.png?ms=800&amp;p={i})"></div>')
    add("web font, block", "Text in a web font (font-display: block) answered after 800 ms.",
        '<div class="late big" style="font-family:BenchSerif">Web font<br>answered<br>late</div>',
        head="<style>@font-face{font-family:BenchSerif;font-display:block;"
             "src:url(/_slow/fonts/serif-bold.ttf?ms=800&p={i})}</style>")
    add("web font, swap", "Text in a web font (font-display: swap) answered after 1.2 s.",
        '<div class="late big" style="font-family:BenchMono,\'DejaVu Sans\';font-weight:normal">'
        'WWW font<br>swapped<br>mmmmmm</div>',
        head="<style>@font-face{font-family:BenchMono;font-display:swap;"
             "src:url(/_slow/fonts/mono-bold.ttf?ms=1200&p={i})}</style>")
    add("fetch 0.4 s", "A fetch answered after 400 ms draws the area.", late,
        script="fetch('/_json?ms=400&p={i}').then(r=>r.json()).then(()=>{" + DRAW_LATE + "});")
    add("fetch chain", "Two fetches one after the other (300 ms each), then drawing.", late,
        script="fetch('/_json?ms=300&p={i}').then(r=>r.json())"
               ".then(()=>fetch('/_json?ms=300&q={i}')).then(r=>r.json()).then(()=>{"
               + DRAW_LATE + "});")
    add("XHR 0.6 s", "An XMLHttpRequest answered after 600 ms draws the area.", late,
        script="const x=new XMLHttpRequest();x.open('GET','/_json?ms=600&p={i}');"
               "x.onload=()=>{" + DRAW_LATE + "};x.send();")
    for duration in (500, 1000, 2000):
        add(f"rAF drawing {duration / 1000:g} s",
            f"Animation frames fill the area over {duration} ms.", canvas,
            script=canvas_drawing(duration))
    add("transition 0.5 s", "A 500 ms CSS transition started at load.",
        '<div id="late" class="late" style="transition:background-color .5s linear,'
        'width .5s linear;width:40px"></div>',
        script="addEventListener('load',()=>requestAnimationFrame(()=>requestAnimationFrame(()=>{"
               "const e=document.getElementById('late');e.style.width='440px';"
               "e.style.backgroundColor='#111';})));")
    add("keyframes 0.5 s", "A 500 ms keyframe animation.",
        '<div class="late dark" style="transform-origin:left;animation:grow .5s linear both"></div>',
        head="<style>@keyframes grow{from{transform:scaleX(.05)}to{transform:scaleX(1)}}</style>")
    add("keyframes 0.5 s after 0.3 s", "A 500 ms keyframe animation that starts after 300 ms.",
        '<div class="late dark" style="animation:show .5s linear .3s both"></div>',
        head="<style>@keyframes show{from{opacity:0}to{opacity:1}}</style>")
    add("timer 0.3 s", "A 300 ms timer inserts the content.", late,
        script="setTimeout(()=>{" + DRAW_LATE + "},300);")
    add("timer chain", "Three 200 ms timers, each set by the one before, then drawing.", late,
        script="setTimeout(()=>setTimeout(()=>setTimeout(()=>{" + DRAW_LATE
               + "},200),200),200);")
    add("frame then timer", "An animation frame sets a 400 ms timer that draws.", late,
        script="requestAnimationFrame(()=>setTimeout(()=>{" + DRAW_LATE + "},400));")
    add("timer 1.2 s image", "A 1.2 s timer inserts an image.",
        '<div id="late" class="late"></div>',
        script="setTimeout(()=>{const m=new Image();m.src='/img/dark.png?p={i}';"
               "document.getElementById('late').appendChild(m);},1200);")
    add("timer 2 s", "A 2 s timer draws the area.", late,
        script="setTimeout(()=>{" + DRAW_LATE + "},2000);")
    for delay in (0, 500):
        add(f"script redirect {delay / 1000:g} s",
            f"location.replace after {delay} ms; the target page draws the area.",
            '<div class="late big">Redirecting</div>',
            script=f"setTimeout(()=>location.replace('r{{i}}.html'),{delay});",
            extra=("redirect", "the target page of a script redirect"))
    for delay in (0, 1):
        add(f"meta refresh {delay} s", f"A meta refresh after {delay} s; the target draws the area.",
            '<div class="late big">Refreshing</div>',
            head=f'<meta http-equiv="refresh" content="{delay};url=r{{i}}.html">',
            extra=("redirect", "the target page of a meta refresh"))
    add("iframe", "A same-site iframe draws the area.",
        '<iframe class="late" frameborder="0" src="frames/f{i}.html"></iframe>',
        extra=("frame", ""))
    add("iframe 0.8 s", "An iframe answered after 800 ms.",
        '<iframe class="late" frameborder="0" src="/_slow/frames/f{i}.html?ms=800"></iframe>',
        extra=("frame", ""))
    add("cross-site iframe, slow image", "A cross-site iframe whose image comes after 700 ms.",
        '<iframe class="late" frameborder="0" '
        'src="http://localhost:__PORT__/frames/f{i}.html"></iframe>',
        extra=("frame-image", ""))
    add("iframe inserted 0.3 s", "A timer inserts an iframe after 300 ms.", late,
        script="setTimeout(()=>{const f=document.createElement('iframe');f.src='frames/f{i}.html';"
               "f.frameBorder=0;f.style='width:440px;height:260px;border:0';"
               "document.getElementById('late').appendChild(f);},300);",
        extra=("frame", ""))
    add("rotating iframe", "A small iframe changes its address every 300 ms, for ever.",
        dark + '<iframe id="ad" frameborder="0" style="position:absolute;left:520px;top:200px;'
        'width:60px;height:40px" src="frames/ad0.html"></iframe>',
        script="let n=0;setInterval(()=>{n=(n+1)%3;"
               "document.getElementById('ad').src='frames/ad'+n+'.html';},300);")
    add("lazy images below the fold", "Eight lazy images far below the fold, each 500 ms.",
        dark + '<div style="position:absolute;top:2400px">' + "".join(
            f'<img loading="lazy" width="140" height="120" '
            f'src="/_slow/img/tile.png?ms=500&amp;k={k}&amp;p={{i}}">' for k in range(8))
        + "</div>")
    add("lazy image in view", "A lazy image inside the viewport, answered after 600 ms.",
        f'<img class="late" loading="lazy" {img.format(ms=600, i="{i}")}>')
    add("long poll", "A fetch the server holds for 25 s; the page is drawn at once.", dark,
        script="fetch('/_hold?ms=25000&p={i}').catch(()=>{});")
    add("EventSource ticker", "An EventSource held open updates a small counter.",
        dark + '<div id="tick" class="small">0</div>',
        script="new EventSource('/_events?first=300&p={i}').onmessage="
               "e=>{document.getElementById('tick').textContent=e.data;};")
    add("EventSource content", "The first EventSource message (300 ms) draws the area.", late,
        script="new EventSource('/_events?first=300&p={i}').onmessage=()=>{"
               + DRAW_LATE + "};")
    add("WebSocket ticker", "A WebSocket held open updates a small counter.",
        dark + '<div id="tick" class="small">0</div>',
        script="new WebSocket('ws://127.0.0.1:__PORT__/_ws?first=300&p={i}').onmessage="
               "e=>{document.getElementById('tick').textContent=e.data;};")
    add("WebSocket content", "The first WebSocket message (400 ms) draws the area.", late,
        script="new WebSocket('ws://127.0.0.1:__PORT__/_ws?first=400&p={i}').onmessage=()=>{"
               + DRAW_LATE + "};")
    add("endless spinner", "A small CSS spinner turns for ever.",
        dark + '<div class="small" style="width:14px;height:14px;border:2px solid #555;'
        'border-top-color:transparent;border-radius:50%;animation:spin 1s linear infinite">'
        "</div>",
        head="<style>@keyframes spin{to{transform:rotate(360deg)}}</style>")
    add("endless frames", "A small dot moved by animation frames for ever.",
        dark + '<div id="dot" class="small" style="width:8px;height:8px;background:#333">'
        "</div>",
        script="(function f(t){document.getElementById('dot').style.transform="
               "'translateX('+(t/50%40)+'px)';requestAnimationFrame(f);})(0);")
    add("polling clock", "A 100 ms interval updates a small clock for ever.",
        dark + '<div id="tick" class="small">0</div>',
        script="let n=0;setInterval(()=>{document.getElementById('tick').textContent=++n%10;},100);")
    add("script after load", "A script inserted at load, answered after 600 ms, draws.", late,
        script="addEventListener('load',()=>{const s=document.createElement('script');"
               "s.src='/_slow/js/draw.js?ms=600&p={i}';document.body.appendChild(s);});")
    add("loading overlay", "A loading overlay over the content, removed after 800 ms.",
        dark + '<div id="cover" style="position:fixed;inset:130px 0 0 0;background:#fff;'
        'font-size:40px;padding:100px 200px">Loading...</div>',
        script="setTimeout(()=>document.getElementById('cover').remove(),800);")
    add("fade-in 1 s", "The content fades in over 1 s from load.",
        '<div id="late" class="late dark" style="opacity:0;transition:opacity 1s linear"></div>',
        script="addEventListener('load',()=>requestAnimationFrame(()=>requestAnimationFrame("
               "()=>{document.getElementById('late').style.opacity=1;})));")
    add("idle callback", "requestIdleCallback draws the area.", late,
        script="requestIdleCallback(()=>{" + DRAW_LATE + "});")

    make_images(folder)
    write(f"{folder}/js/draw.js", DRAW_LATE + "\n")
    for n, shade in enumerate((40, 45, 50)):
        write(f"{folder}/frames/ad{n}.html",
              f"<!DOCTYPE html><body style=\"margin:0;background:rgb({shade},{shade},{shade})\">")
    for i, name, title, note, body, head, script, extra in pages:
        write(f"{folder}/{name}", page(i, title, note, body, head, script))
        if extra and extra[0] == "redirect":
            write(f"{folder}/r{i}.html", page(i, f"T{i:02d} target", extra[1],
                                              '<div class="late dark"></div>'))
        elif extra and extra[0] == "frame":
            write(f"{folder}/frames/f{i}.html",
                  "<!DOCTYPE html><body style=\"margin:0;background:#111\">")
        elif extra and extra[0] == "frame-image":
            write(f"{folder}/frames/f{i}.html",
                  "<!DOCTYPE html><body style=\"margin:0\">"
                  f"<img src=\"/_slow/img/dark.png?ms=700&amp;p={i}\"></body>")
        print(name)


MODERN_STYLE = """
html,body{margin:0}
body{font:17px/1.5 BenchSans,'DejaVu Sans',sans-serif;color:#222;background:#fafafa}
header{position:sticky;top:0;z-index:5;height:56px;background:#1c1c24;color:#fff;
 display:flex;align-items:center;gap:28px;padding:0 28px;font-weight:bold}
.hero{height:330px;background:BACKGROUND;display:flex;gap:30px;padding:34px 40px;
 box-sizing:border-box}
.hero h1{font:bold 40px/1.1 BenchSerif,serif;margin:0 0 12px;animation:rise .6s ease-out both}
.hero p{animation:rise .6s ease-out .15s both}
@keyframes rise{from{opacity:0;transform:translateY(24px)}to{opacity:1;transform:none}}
.hero img{border-radius:8px}
main{display:flex;gap:30px;padding:24px 40px}
article{flex:1}
aside iframe{width:320px;height:180px;border:0;border-radius:6px}
.gallery img{margin:0 10px 10px 0}
#consent{position:fixed;left:0;right:0;bottom:0;z-index:9;background:#fff;
 box-shadow:0 -2px 12px rgba(0,0,0,.25);padding:16px 28px;display:flex;gap:20px;
 align-items:center}
#consent button{padding:8px 16px;border:0;border-radius:4px;background:#2a5bd7;color:#fff}
@font-face{font-family:BenchSerif;font-display:swap;src:url(/fonts/serif-bold.ttf)}
@font-face{font-family:BenchSans;font-display:swap;src:url(/fonts/mono-bold.ttf);
 unicode-range:U+0030-0039}
"""


def modern(folder, count=50):
    make_images(folder)
    write(f"{folder}/frames/player.html",
          "<!DOCTYPE html><body style=\"margin:0;background:#000;display:flex;"
          "align-items:center;justify-content:center;height:100vh\">"
          "<div style=\"width:0;height:0;border-left:34px solid #eee;"
          "border-top:20px solid transparent;border-bottom:20px solid transparent\"></div>")
    words = ("The committee met again on Tuesday to review the figures of the second quarter, "
             "which showed a modest rise in orders and a sharper rise in costs. ")
    for i in range(1, count + 1):
        style = MODERN_STYLE.replace("BACKGROUND", background(i))
        delay = 20 + i * 37 % 100
        article = "".join(f"<p>{n}. {words * (2 + (i + n) % 3)}</p>" for n in range(1, 9))
        lazy = "".join(f'<img loading="lazy" width="360" height="240" '
                       f'src="/_slow/img/photo.png?ms={delay + 200}&amp;k={k}&amp;p={i}">'
                       for k in range(6))
        body = f"""<header><span>Site {i}</span><span>News</span><span>Sport</span>
<span>Culture</span><span>Search</span></header>
<section class="hero"><div><h1>Story number {i}: what the figures say</h1>
<p>Published {1 + i % 28} March, {3 + i % 9} minutes to read.</p></div>
<img width="300" height="200" src="/_slow/img/hero.png?ms={delay}&amp;p={i}"></section>
<main><article>{article}<div class="gallery">{lazy}</div></article>
<aside><iframe src="http://localhost:__PORT__/frames/player.html"></iframe>
<p>Related: story {i % count + 1}</p></aside></main>"""
        script = ("document.addEventListener('DOMContentLoaded',()=>{const c=document.createElement"
                  "('div');c.id='consent';c.innerHTML='<span>We use cookies to measure our "
                  "audience.</span><button>Accept</button><button>Settings</button>';"
                  "document.body.appendChild(c);});")
        write(f"{folder}/m{i:02d}.html",
              f"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Story {i}</title>"
              f"<meta name=\"viewport\" content=\"width=device-width\"><style>{style}</style>"
              f"<script>{script}</script></head><body>{body}</body></html>\n")
        print(f"m{i:02d}.html")


def main():
    kind, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    if kind == "tricky":
        tricky(folder)
    elif kind == "modern":
        modern(folder)
    else:
        sys.exit(f"make_corpus.py: unknown corpus {kind} (tricky or modern)")


main()

"""The menu scene: first page, mode choice, creature store with its showroom, level selection
for both modes, settings, achievements, coin store, quit panel and loading screen, over a 3D
backdrop that the menu camera slowly circles.

menu_scene(dinosaur) returns the scene, menu_templates() the achievement row template. Other content
modules add their own panels or windows to the menu canvas with add_menu_children(fn): fn()
returns a list of UI objects appended under /Menu after the built-in panels (above them, below
the gold bar and the loading screen).
"""

import math

import creatures
import sceneparts as lg
import roster
from sceneparts import comp, obj, vec, L_UI

M = "/Menu"
LOGIC = "/MenuLogic"
ACH = "/Achievements"
LEVELS = 21
LANGUAGES = ["English", "Chinese", "Japanese", "Korean", "Spanish", "French"]

# Colours of the menu (ART.md: white icons or text on saturated fills, panels centred on a dim
# backdrop).
C_PRIMARY = "#fb8c00"
C_BLUE = "#1e88e5"
C_GREEN = "#43a047"
C_RED = "#e53935"
C_PURPLE = "#8e24aa"
C_TEAL = "#00897b"
C_GREY = "#546e7a"
C_GOLD = "#ffd54f"

_extra_builders = []
_first_page_builders = []


def add_menu_children(fn):
    """Registers fn: its returned UI objects are added under /Menu (see the module text)."""
    _extra_builders.append(fn)


def add_first_page_children(fn):
    """Registers fn: its returned UI objects are added to the first page (/Menu/FirstMenu)."""
    _first_page_builders.append(fn)


# ------------------------------------------------------------------------------------------------
# UI helpers
# ------------------------------------------------------------------------------------------------

def ui(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), comps=None, children=None,
       active=True, stretch=False, pivot=None, anchor_max=None):
    return lg.ui(name, anchor, pos, size, comps=comps, children=children, active=active,
                 stretch=stretch, pivot=pivot, anchor_max=anchor_max)


def text(name, key, anchor=(0.5, 0.5), pos=(0, 0), size=(400, 50), font=28, color="#ffffff",
         align="MiddleCenter", raw=None):
    """A text: localized by key, or the plain raw text when key is None."""
    fields = dict(text=raw if raw is not None else key, fontSize=font, color=color,
                  alignment=align)
    if key is not None:
        fields["localizationKey"] = key
    # a left- or right-aligned text is placed by the edge its words start or end at
    pivot = (0, 0.5) if "Left" in align else (1, 0.5) if "Right" in align else None
    return ui(name, anchor, pos, size, comps=[comp("Text", **fields)], pivot=pivot)


def image(name, sprite, anchor=(0.5, 0.5), pos=(0, 0), size=(48, 48), color="#ffffff",
          active=True, children=None):
    return ui(name, anchor, pos, size, active=active, children=children,
              comps=[comp("Image", sprite=sprite, color=color, raycastTarget=False)])


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def mm(name):
    return call(LOGIC, "Vexa_MainMenu", "BtnClick", name)


def click():
    return call(LOGIC, "Vexa_SoundManager", "btnClickSound")


def show(path, on=True):
    return call(path, "ObjectActivator", "SetActive", on)


def btn(name, key, anchor, pos, size, calls, color=C_BLUE, icon=None, font=28, pivot=None, back=False, interactable=True, active=True, children=(), raw=None):
    """A rounded button: an optional white icon at its left and a localized label. back marks
    it as the panel's back button (Escape / pad B)."""
    w, h = size
    kids = []
    if icon:
        s = min(h - 20, 56)
        kids.append(image("Icon", icon, (0, 0.5), (14 + s / 2, 0), (s, s)))
        kids.append(text("Label", key, (0.5, 0.5), (s / 2 + 4, 0), (w - s - 28, h), font=font,
                         raw=raw))
    elif key is not None or raw is not None:
        kids.append(text("Label", key, (0.5, 0.5), (0, 0), (w - 16, h), font=font, raw=raw))
    comps = [comp("Image", color=color), comp("Button", onClick=calls, interactable=interactable)]
    if back:
        comps.append(comp("BackButton"))
    return ui(name, anchor, pos, size, comps=comps, children=kids + list(children),
              pivot=pivot, active=active)


def icon_btn(name, sprite, pos, size, calls, color=C_BLUE, anchor=(0.5, 0.5), back=False,
             interactable=True):
    comps = [comp("Image", color=color), comp("Button", onClick=calls, interactable=interactable)]
    if back:
        comps.append(comp("BackButton"))
    return ui(name, anchor, pos, (size, size), comps=comps,
              children=[image("Icon", sprite, size=(size * 0.62, size * 0.62))])


def frame(size, pos=(0, 0), name="Frame"):
    return ui(name, pos=pos, size=size, comps=[comp("Image", sprite="panel", raycastTarget=True)])


def header(title_key, icon):
    """A panel's title with its icon, top left, clear of the gold bar."""
    return ui("Header", (0, 0), (40, 24), (640, 64), pivot=(0, 0), children=[
        image("Icon", icon, (0, 0.5), (28, 0), (52, 52), color=C_GOLD),
        text("Title", title_key, (0, 0.5), (70, 0), (560, 64), font=42, align="MiddleLeft")])


def back_button(calls, pos=(40, -40), anchor=(0, 1)):
    return btn("BackButton", "Back", anchor, pos, (200, 76), calls, color=C_GREY,
               icon="icon_back", pivot=(0, 1), back=True)


def dim():
    return ui("Dim", stretch=True, comps=[comp("Image", color=[0.02, 0.06, 0.1, 0.55])])


def dialog(name, title_key, body_key, buttons, size=(620, 360), active=False, extra=()):
    """A modal dialog over the dim backdrop: title, one line of text and its buttons."""
    kids = [dim(), frame(size),
            text("Title", title_key, pos=(0, -size[1] / 2 + 60), size=(size[0] - 60, 60),
                 font=40),
            text("Body", body_key, pos=(0, -20), size=(size[0] - 80, 100), font=28)]
    kids += list(extra)
    kids += buttons
    return ui(name, stretch=True, active=active, children=kids,
              comps=[comp("ObjectActivator")])


# ------------------------------------------------------------------------------------------------
# The 3D backdrop and the showroom
# ------------------------------------------------------------------------------------------------

def part(name, kind, size, color, pos=(0, 0, 0), rot=None):
    return lg.part(name, kind, size, color, pos=pos, rot=rot)


def model(name, tint="#ffffff", scale=(1, 1, 1), **extra):
    """A still model (tools/art/places.py) drawn in place of the parts under its object."""
    return comp("ModelRenderer", model=name, tint=tint, scale=vec(*scale), **extra)


def tree(name, x, z, h=1.0):
    return obj(name, pos=(x, 0, z), comps=[model("tree_pine", "#2e7d32", (4.8 * h,) * 3)],
               children=[
        part("Trunk", "Cylinder", (0.5, 2.0 * h, 0.5), "#6d4c41", pos=(0, h, 0)),
        part("Crown", "Cone", (2.6 * h, 3.2 * h, 2.6 * h), "#2e7d32", pos=(0, 3.2 * h, 0))])


def house(name, x, z, rot, color, variant="house_a"):
    return obj(name, pos=(x, 0, z), rot=(0, rot, 0), comps=[model(variant, color,
                                                                  (6.6, 6.0, 5.8))], children=[
        part("Walls", "Box", (6, 4, 5), color, pos=(0, 2, 0)),
        part("Roof", "Box", (6.6, 0.6, 3.6), "#8d3b2f", pos=(0, 4.9, -1.2), rot=(30, 0, 0)),
        part("Roof2", "Box", (6.6, 0.6, 3.6), "#8d3b2f", pos=(0, 4.9, 1.2), rot=(-30, 0, 0)),
        part("Door", "Box", (1.2, 2.2, 0.1), "#5d4037", pos=(0, 1.1, 2.55))])


def showcase(dinosaur, name, obj_name, pos=(0, 0, 0), yaw=0, scale=None):
    """Creature `name` as it looks in play (creatures.showcase_model), its middle over `pos`."""
    model = creatures.showcase_model(name, dinosaur, obj_name, pos=pos, yaw=yaw, scale=scale)
    inner = model["children"][0]
    lo, hi = _extent(inner)
    inner["position"] = vec(-(lo[0] + hi[0]) / 2, 0, -(lo[2] + hi[2]) / 2)
    return model


def _extent(o, at=(0.0, 0.0, 0.0)):
    """The rough box the shapes under `o` cover, from their positions and sizes (rotations
    left out; enough to set a model's middle on its podium)."""
    p = o.get("position", [0, 0, 0])
    at = [at[k] + p[k] for k in range(3)]
    lo, hi = list(at), list(at)
    for c in o.get("components", []):
        if c["type"] == "ShapeRenderer":
            size = c["fields"]["size"]
            lo = [min(lo[k], at[k] - size[k] / 2) for k in range(3)]
            hi = [max(hi[k], at[k] + size[k] / 2) for k in range(3)]
    for c in o.get("children", []):
        clo, chi = _extent(c, at)
        lo = [min(lo[k], clo[k]) for k in range(3)]
        hi = [max(hi[k], chi[k]) for k in range(3)]
    return lo, hi


# Where the showcase camera stands for each creature, relative to its model: (distance,
# height, aim height). Low creatures are seen from closer and lower.
VIEW = {"Dinosaur": (13, 4.5, 2.4), "Crocodile": (14, 4.5, 0.6), "Snake": (14, 5.0, 1.0),
        "Dinosaur2": (14, 5.0, 2.8)}
SHOWROOM_X = 400
SHOWROOM_GAP = 30


def showroom(dinosaur):
    """The creature store's showroom, far from the backdrop: one podium, model and camera point
    per creature, in roster order. Each camera point circles its model (SelectionCamMovemoment)
    and the showcase camera glides from point to point (CameraFollowPoints)."""
    floor = (SHOWROOM_GAP * len(roster.CREATURES) + 60, 0.2, 80)
    kids = [lg.part("Floor", "Box", floor, "#90a4ae",
                    pos=((len(roster.CREATURES) - 1) * SHOWROOM_GAP / 2, -0.1, 0),
                    comps=[model("showroom_floor", "#b0bec5", floor)])]
    for i, name in enumerate(roster.names()):
        x = i * SHOWROOM_GAP
        d, h, aim = VIEW[name]
        pitch = math.degrees(math.atan2(h - aim, d))
        kids.append(lg.part("Podium_%d" % i, "Cylinder", (12, 0.4, 12), "#eceff1",
                            pos=(x, 0.2, 0), comps=[model("showroom_stage", "#d7ccc8")]))
        kids.append(showcase(dinosaur, name, "Item_%d_%s" % (i, name), (x, 0.4, 0), 30))
        kids.append(obj("Point_%d" % i, pos=(x, h, d), rot=(pitch, 180, 0), comps=[
            comp("SelectionCamMovemoment", vehicleRoot="/Showroom/Item_%d_%s" % (i, name))]))
    return obj("Showroom", pos=(SHOWROOM_X, 0, 0), children=kids)


def item_paths():
    return ["/Showroom/Item_%d_%s" % (i, n) for i, n in enumerate(roster.names())]


def backdrop(dinosaur):
    """A low-poly village green with the dinosaur in the middle, circled by the menu camera."""
    kids = [part("Ground", "Cylinder", (140, 0.2, 140), "#6fbf4a", pos=(0, -0.1, 0)),
            part("Path", "Box", (6, 0.05, 120), "#b59a6a", pos=(0, 0.03, 0)),
            part("Path2", "Box", (120, 0.05, 6), "#b59a6a", pos=(0, 0.03, 0)),
            showcase(dinosaur, "Dinosaur", "Hero", yaw=200, scale=1.6),
            obj("Center", pos=(0, 3, 0))]
    for i, (x, z, r, col) in enumerate([(-18, 14, 30, "#ffe0b2"), (16, 18, -20, "#fff9c4"),
                                        (-20, -16, 160, "#c5e1a5"), (22, -14, 200, "#ffccbc"),
                                        (0, 30, 180, "#b3e5fc"), (-34, 0, 90, "#f8bbd0")]):
        kids.append(house("House_%d" % i, x, z, r, col, ["house_a", "house_b"][i % 2]))
    for i in range(14):
        a = i * 2 * math.pi / 14 + 0.3
        rr = 40 + (i % 3) * 6
        kids.append(tree("Tree_%02d" % i, rr * math.cos(a), rr * math.sin(a), 1.0 + (i % 4) * 0.2))
    for i, (x, z, col) in enumerate([(8, 6, "#e53935"), (-7, 9, "#1e88e5"), (10, -8, "#fdd835"),
                                     (-9, -6, "#43a047")]):
        kids.append(obj("Person_%d" % i, pos=(x, 0, z), children=[
            part("Body", "Capsule", (0.7, 1.4, 0.7), col, pos=(0, 0.9, 0)),
            part("Head", "Sphere", (0.55, 0.55, 0.55), "#ffcc80", pos=(0, 1.95, 0))]))
    return obj("Backdrop", children=kids)


# ------------------------------------------------------------------------------------------------
# Panels
# ------------------------------------------------------------------------------------------------

def gold_bar():
    """The gold and coin balances, top right over every panel. Every screen that shows a
    balance writes the same two texts, so they stay current whichever panel is open."""
    def pill(name, sprite, x, text_name, color):
        return ui(name, (1, 0), (x, 24), (220, 60), pivot=(1, 0),
                  comps=[comp("Image", color=[0, 0, 0, 0.45], raycastTarget=False)], children=[
            image("Icon", sprite, (0, 0.5), (34, 0), (46, 46)),
            text(text_name, None, (1, 0.5), (-18, 0), (150, 56), font=32, color=color,
                 align="MiddleRight", raw="0")])
    return ui("GoldBar", stretch=True, children=[
        pill("Gold", "coin", -24, "Amount", C_GOLD),
        pill("Coins", "gem", -264, "Amount", "#80deea")])


GOLD_TEXT = M + "/GoldBar/Gold/Amount"
COINS_TEXT = M + "/GoldBar/Coins/Amount"


def first_page():
    P = M + "/FirstMenu"
    col = []
    main = [("BtnPlay", "Play", "icon_play", C_PRIMARY,
             [show(P, False), show(M + "/ModeSelection"), click()]),
            ("BtnCreatures", "Creatures", "icon_creature", C_GREEN, [mm("btnPlay")]),
            ("BtnFreeCoins", "FreeGold", "icon_video", C_PURPLE, [mm("btnFreeCoins")]),
            ("BtnAchievement", "Achievements", "icon_trophy", C_TEAL, [mm("btnAchievement")])]
    for i, (name, key, icon, color, calls) in enumerate(main):
        size = (420, 96) if i == 0 else (420, 80)
        y = -40 + i * 100 + (0 if i == 0 else 10)
        kids = []
        if name == "BtnAchievement":
            kids.append(image("Badge", "badge", (1, 0), (-8, 8), (44, 44), active=False,
                              children=[text("Count", None, size=(44, 44), font=22, raw="0")]))
        col.append(btn(name, key, (0.5, 0), (0, y), size, calls, color=color, icon=icon,
                       font=36 if i == 0 else 30, children=kids))
    small = [("BtnSetting", "icon_settings", C_GREY, "btnSetting", False),
             ("BtnRateUs", "icon_star", C_BLUE, "btnRateUs", False),
             ("BtnMore", "icon_more", C_BLUE, "btnMore", False),
             ("BtnQuit", "icon_quit", C_RED, "btnQuit", True)]
    for i, (name, icon, color, bname, back) in enumerate(small):
        col.append(icon_btn(name, icon, (-165 + i * 110, 395), 84, [mm(bname)], color=color,
                            back=back, anchor=(0.5, 0)))
    return ui("FirstMenu", stretch=True, comps=[comp("ObjectActivator"), ad_scheduler("MainMenu")],
              children=[
        image("Glow", "glow", (0.5, 0), (0, 120), (560, 300), color=[1, 0.9, 0.6, 0.8]),
        text("Logo", None, (0.5, 0), (0, 110), (900, 130), font=110, color=C_GOLD, raw="JAWBREAK"),
        text("Tagline", "Tagline", (0.5, 0), (0, 190), (900, 44), font=28),
        ui("Buttons", (0.5, 0), (0, 250), (440, 440), pivot=(0.5, 0), children=[
            *col])] + [child for fn in _first_page_builders for child in fn()])


def mode_selection():
    P = M + "/ModeSelection"

    def card(name, key, desc_key, icon, color, x, bname):
        return btn(name, None, (0.5, 0.5), (x, 20), (380, 300), [mm(bname)], color=color, children=[
            image("Icon", icon, (0.5, 0), (0, 90), (120, 120)),
            text("Title", key, (0.5, 0), (0, 190), (340, 56), font=40),
            text("Desc", desc_key, (0.5, 0), (0, 248), (340, 70), font=24)])
    return ui("ModeSelection", stretch=True, active=False, comps=[comp("ObjectActivator")],
              children=[
        dim(), header("ChooseMode", "icon_play"),
        card("Mode1", "ModeChase", "ModeChaseDesc", "icon_chase", C_PRIMARY, -210, "mode1"),
        card("Mode2", "ModeEscape", "ModeEscapeDesc", "icon_escape", C_BLUE, 210, "mode2"),
        back_button([show(P, False), show(M + "/FirstMenu"), click()])])


def creature_store():
    P = M + "/CreatureStore"
    C = P + "/Content"
    S = "Vexa_Store"
    n = len(roster.CREATURES)
    cam = obj("ShowcaseCamera", tag="MainCamera",
              pos=(SHOWROOM_X, VIEW["Dinosaur"][1], VIEW["Dinosaur"][0]), rot=(10, 180, 0), comps=[
        comp("Camera", fieldOfView=60, depth=1, farClip=300),
        comp("CameraFollowPoints", target="/Showroom/Point_0")])
    store_calls = lambda op: [call(P, S, op)]
    content = ui("Content", stretch=True, children=[
        header("Creatures", "icon_creature"),
        # name, picture and price at the bottom, under the showcase
        ui("InfoBar", (0.5, 1), (0, -24), (760, 150), pivot=(0.5, 1),
           comps=[comp("Image", sprite="panel", raycastTarget=True)], children=[
            ui("Detail", (0, 0.5), (90, 0), (136, 102), comps=[
                comp("Image", sprite="detail_dinosaur", raycastTarget=False)]),
            text("Name", None, (0, 0), (180, 45), (340, 50), font=36, align="MiddleLeft",
                 raw="Dinosaur"),
            ui("PricePanel", (0, 0), (290, 100), (220, 50), children=[
                image("Coin", "coin", (0, 0.5), (22, 0), (38, 38)),
                text("Price", None, (0, 0.5), (50, 0), (160, 50), font=32, color=C_GOLD,
                     align="MiddleLeft", raw="0")]),
            btn("BuyButton", "Buy", (1, 0.5), (-20, 0), (200, 84), store_calls("Buy"),
                color=C_GREEN, icon="icon_cart", pivot=(1, 0.5)),
            btn("SelectButton", "Select", (1, 0.5), (-20, 0), (200, 84), store_calls("SelectBtn"),
                color=C_PRIMARY, icon="icon_check", pivot=(1, 0.5), active=False)]),
        icon_btn("BtnPrevious", "icon_prev", (-560, 0), 96, store_calls("btnPrevious"),
                 color=[0, 0, 0, 0.45]),
        icon_btn("BtnNext", "icon_next", (560, 0), 96, store_calls("btnNext"),
                 color=[0, 0, 0, 0.45]),
        btn("BtnGetGold", "FreeGold", (1, 1), (-40, -200), (260, 76), store_calls("StorePannel"),
            color=C_PURPLE, icon="icon_video", pivot=(1, 1), font=26),
        ui("Stats", (0, 0), (40, 110), (300, 80), pivot=(0, 0), children=[
            text("AmmoLabel", "Ammo", (0, 0), (0, 18), (150, 36), font=24, align="MiddleLeft"),
            text("Ammo", None, (0, 0), (150, 18), (80, 36), font=24, align="MiddleLeft", raw="0"),
            text("XpLabel", "Progress", (0, 0), (0, 58), (150, 36), font=24, align="MiddleLeft"),
            ui("Xpbar", (0, 0), (150, 48), (150, 20), pivot=(0, 0), comps=[
                comp("Slider", interactable=False, minValue=0, maxValue=LEVELS, value=1,
                     fillRect=C + "/Stats/Xpbar/Fill")], children=[
                ui("Back", stretch=True, comps=[comp("Image", color=[0, 0, 0, 0.5],
                                                     raycastTarget=False)]),
                ui("Fill", stretch=True, comps=[comp("Image", color=C_GOLD,
                                                     raycastTarget=False)])])]),
        back_button(store_calls("Close") + store_calls("BackToMM"))])
    error = dialog("ErrorPanel", "NotEnoughGold", "NotEnoughGoldText", [
        btn("BtnCancel", "Cancel", (0.5, 0.5), (-150, 110), (260, 80), store_calls("CancelBtn"),
            color=C_GREY, back=True),
        btn("BtnWatch", "WatchVideo", (0.5, 0.5), (150, 110), (260, 80), store_calls("WatchVideo"),
            color=C_PURPLE, icon="icon_video", font=26)])
    fields = dict(
        Items=item_paths(),
        ItemName=[c[2] for c in roster.CREATURES],
        price=[c[3] for c in roster.CREATURES],
        sprit_Detail=["detail_" + c[0].lower() for c in roster.CREATURES],
        Cameraposition=["/Showroom/Point_%d" % i for i in range(n)],
        followcamtarget=P + "/ShowcaseCamera",
        BtnNext=C + "/BtnNext", BtnPrevious=C + "/BtnPrevious",
        buyButton=C + "/InfoBar/BuyButton", pricePannel=C + "/InfoBar/PricePanel",
        selectButton=C + "/InfoBar/SelectButton", priceText=C + "/InfoBar/PricePanel/Price",
        item_name=C + "/InfoBar/Name", imageDetail=C + "/InfoBar/Detail",
        errorPannel=P + "/ErrorPanel", totalCoins=COINS_TEXT, totalGold=GOLD_TEXT,
        ammo=C + "/Stats/Ammo", Xpbar=C + "/Stats/Xpbar", weaponMenu=P,
        MainControl=M + "/FirstMenu", levelSelection=M + "/LevelSelection", gunStor=C,
        WatchVideoPannel=M + "/CoinStore")
    return ui("CreatureStore", stretch=True, active=False,
              comps=[comp("Vexa_Store", **fields), comp("ObjectActivator")],
              children=[cam, content, error])


def level_button(set_path, mode, i):
    col, row = i % 7, i // 7
    return btn("Level_%02d" % i, None, (0.5, 0.5), (-420 + col * 140, -120 + row * 130),
               (120, 110), [call(M + "/LevelSelection", "Vexa_LevelSelectionController",
                                 "levelBtnClick", i)],
               color=C_PRIMARY if mode == 0 else C_BLUE, interactable=False, children=[
        text("Number", None, (0.5, 0.5), (0, -8), (110, 70), font=44, raw=str(i + 1)),
        image("Lock", "card", (0.5, 0.5), (0, 0), (120, 110), color=[0.1, 0.12, 0.15, 0.82],
              children=[image("Glyph", "icon_lock", size=(52, 52))])])


def level_selection():
    P = M + "/LevelSelection"
    sets = []
    for mode, (name, key) in enumerate([("ChaseLevels", "ModeChase"),
                                        ("EscapeLevels", "ModeEscape")]):
        path = P + "/" + name
        sets.append(ui(name, stretch=True, children=[
            text("ModeName", key, (0.5, 0), (0, 140), (600, 50), font=32, color=C_GOLD)] +
            [level_button(path, mode, i) for i in range(LEVELS)]))
    fields = dict(
        levelButtons=[P + "/ChaseLevels/Level_%02d" % i for i in range(LEVELS)],
        locksImg=[P + "/ChaseLevels/Level_%02d/Lock" % i for i in range(LEVELS)],
        levelButtons2=[P + "/EscapeLevels/Level_%02d" % i for i in range(LEVELS)],
        locksImg2=[P + "/EscapeLevels/Level_%02d/Lock" % i for i in range(LEVELS)],
        # The mission panel (setpieces.py) shows the chosen level's task, then loads it.
        LoadingScreen=M + "/MissionPanel", totalGold=GOLD_TEXT)
    return ui("LevelSelection", stretch=True, active=False, comps=[
        comp("Vexa_LevelSelectionController", **fields),
        comp("ModeLevelSets", sets=[P + "/ChaseLevels", P + "/EscapeLevels"]),
        comp("ObjectActivator"), ad_scheduler("Selection")], children=[
        dim(), header("ChooseLevel", "icon_play")] + sets + [
        back_button([call(P, "Vexa_LevelSelectionController", "BtnBack"), show(P, False),
                     show(M + "/CreatureStore")])])


def settings():
    P = M + "/Settings"
    qual = []
    for i, (key, op) in enumerate([("QualityLow", "LowQuailty"), ("QualityMedium", "MediumQuailty"),
                                   ("QualityHigh", "HighQuailty")]):
        path = P + "/Rows/Quality/Q%d" % i
        qual.append(btn("Q%d" % i, key, (0, 0.5), (200 + i * 190, 0), (170, 70),
                        [call(LOGIC, "Vexa_Setting", op), call(path + "/Check", "Toggle",
                                                               "SetIsOn", True)],
                        color=C_BLUE, font=26, children=[
            ui("Check", (1, 0), (-4, 4), (30, 30), pivot=(1, 0), comps=[
                comp("Image", sprite="badge", color=C_GREEN, raycastTarget=False),
                comp("Toggle", interactable=False, isOn=(i == 0), group=P + "/Rows/Quality",
                     graphic=path + "/Check/Mark")], children=[
                image("Mark", "icon_check", size=(24, 24))])]))
    langs = []
    native = ["English", "中文", "日本語", "한국어", "Español", "Français"]
    for i, name in enumerate(native):
        # each language's name in its own script, the same in every string table
        langs.append(btn("Lang%d" % i, "LanguageName." + LANGUAGES[i], (0, 0),
                         (200 + (i % 3) * 190, 80 + (i // 3) * 76), (170, 66),
                         [call(LOGIC, "Vexa_Setting", "setlangauge", i)], color=C_TEAL, font=26,
                         pivot=(0, 0)))
    rows = ui("Rows", pos=(0, 30), size=(840, 460), children=[
        ui("Quality", (0, 0), (0, 0), (840, 80), pivot=(0, 0), comps=[comp("ToggleGroup")],
           children=[text("Label", "Quality", (0, 0.5), (0, 0), (180, 70), font=28,
                          align="MiddleLeft")] + qual),
        ui("Language", (0, 0), (0, 100), (840, 240), pivot=(0, 0), children=[
            text("Label", "Language", (0, 0), (0, 30), (180, 60), font=28, align="MiddleLeft"),
            ui("DropDown", (0, 0), (200, 0), (360, 60), pivot=(0, 0), comps=[
                comp("Image", color=C_GREY),
                comp("Dropdown", options=native, captionText=P + "/Rows/Language/DropDown/Caption")],
               children=[text("Caption", None, size=(340, 60), font=26, raw="English")])] + langs),
        ui("Volume", (0, 0), (0, 360), (840, 70), pivot=(0, 0), children=[
            image("Icon", "icon_sound", (0, 0.5), (24, 0), (48, 48)),
            text("Label", "Volume", (0, 0.5), (60, 0), (130, 60), font=28, align="MiddleLeft"),
            ui("Slider", (0, 0.5), (200, 0), (560, 36), pivot=(0, 0.5), comps=[
                comp("Image", color="#263238"),
                comp("Slider", minValue=0, maxValue=1, value=1,
                     fillRect=P + "/Rows/Volume/Slider/Fill")], children=[
                # The knob sits on the fill's right edge, so it moves with the value.
                ui("Fill", stretch=True, comps=[comp("Image", color=C_GREEN,
                                                     raycastTarget=False)], children=[
                    ui("Knob", (1, 0.5), (0, 0), (44, 44), comps=[
                        comp("Image", sprite="badge", color="#ffffff",
                             raycastTarget=False)])])])])])
    return ui("Settings", stretch=True, active=False, children=[
        dim(), frame((920, 560), pos=(0, 20)), header("Settings", "icon_settings"), rows,
        back_button([mm("btnBackMenu")])])


ACHIEVEMENTS = [
    # (name = string key and saved key, description key, icon, gold reward, target, measure that
    # play raises (game/core/Measures.h), coin reward)
    ("Kill 5 Enemy", "AchKill5Desc", "kill", 200, 5, "kills", 20),
    ("First Win", "AchFirstWinDesc", "level", 100, 1, "levelsWon", 10),
    ("Level Five", "AchLevel5Desc", "stars", 300, 5, "levelsUnlocked", 30),
    ("Gold Hoarder", "AchGoldDesc", "gold", 250, 5000, "goldEarned", 25),
    ("Collector", "AchCollectorDesc", "creature", 500, 3, "creaturesOwned", 50),
]


def achievement_row():
    R = "AchievementRow"
    return ui(R, (0.5, 0), (0, 0), (900, 84), pivot=(0.5, 0), comps=[
        comp("Image", sprite="card", color=[1, 1, 1, 0.12], raycastTarget=False),
        comp("AchievementItem", image="./Icon", name="./Name", Description="./Description",
             rewardText="./Reward/Amount", target="./Progress/Target",
             curentProgress="./Progress/Current", progressSlider="./Progress/Bar/Fill",
             rewardImage="./Reward", claimBtn="./ClaimBtn", claimedImage="./Claimed",
             rewardCoinsText="./Reward/Coins")],
        children=[
        image("Icon", "ach_kill", (0, 0.5), (48, 0), (68, 68)),
        text("Name", None, (0, 0), (100, 26), (500, 40), font=28, align="MiddleLeft", raw=""),
        text("Description", None, (0, 0), (100, 60), (440, 32), font=20, color="#cfd8dc",
             align="MiddleLeft", raw=""),
        ui("Progress", (0, 0.5), (615, 0), (150, 60), children=[
            ui("Bar", (0.5, 0), (0, 14), (140, 14), comps=[
                comp("Image", color=[0, 0, 0, 0.5], raycastTarget=False)], children=[
                ui("Fill", stretch=True, comps=[comp("Image", color=C_GREEN, raycastTarget=False,
                                                     fillMethod="LeftToRight", fillAmount=0)])]),
            text("Current", None, (0.5, 0), (-10, 42), (60, 30), font=22, align="MiddleRight",
                 raw="0"),
            text("Slash", None, (0.5, 0), (0, 42), (20, 30), font=22, raw="/"),
            text("Target", None, (0.5, 0), (10, 42), (60, 30), font=22, align="MiddleLeft",
                 raw="0")]),
        ui("Reward", (1, 0.5), (-100, 0), (200, 60), active=False, children=[
            image("Coin", "coin", (0, 0.5), (14, 0), (28, 28)),
            text("Amount", None, (0, 0.5), (36, 0), (60, 50), font=26, color=C_GOLD,
                 align="MiddleLeft", raw="0"),
            image("Gem", "gem", (0, 0.5), (108, 0), (26, 26)),
            text("Coins", None, (0, 0.5), (126, 0), (70, 50), font=26, color="#80deea",
                 align="MiddleLeft", raw="0")]),
        btn("ClaimBtn", "Claim", (1, 0.5), (-80, 0), (140, 64),
            [call(".", "AchievementItem", "ClaimBtn")],
            color=C_GREEN, active=False, font=26),
        ui("Claimed", (1, 0.5), (-80, 0), (140, 60), active=False, children=[
            image("Check", "icon_check", (0.5, 0.5), (-40, 0), (40, 40), color=C_GREEN),
            text("Text", "Claimed", (0.5, 0.5), (20, 0), (90, 50), font=22, color=C_GREEN)])])


def menu_templates():
    return {"version": 1, "templates": [achievement_row()]}


def achievements_panel():
    P = M + "/AchievementPanel"
    return ui("AchievementPanel", stretch=True, active=False, children=[
        dim(), frame((980, 540), pos=(0, 20)), header("Achievements", "icon_trophy"),
        ui("List", (0.5, 0), (0, 120), (940, 500), pivot=(0.5, 0),
           comps=[comp("VerticalLayoutGroup", spacing=10, padding=12)]),
        back_button([mm("btnAchievementBack")], pos=(40, -24))])


def achievement_definitions():
    kids = []
    for i, (name, desc, icon, reward, target, measure, coins) in enumerate(ACHIEVEMENTS):
        kids.append(obj("Def_%d" % i, comps=[comp(
            "Achievement", Name=name, Description=desc, IconIncomplete="ach_" + icon,
            IconComplete="ach_%s_done" % icon, RewardPoints=reward, TargetProgress=target,
            Measure=measure, RewardCoins=coins)]))
    return kids


COIN_VIDEOS = [  # (videos needed, gold paid) of the seven video slots
    (2, 100), (3, 150), (4, 250), (5, 350), (6, 500), (8, 750), (10, 1000)]
# Coins come from level wins (10 each) and achievement claims.
COIN_ITEMS = [  # (name key, price in coins, amount, type)
    ("ItemGoldPack", 50, 500, "Coins"), ("ItemHealthKit", 20, 1, "healthKit"),
    ("ItemGrenade", 30, 1, "garnade")]


def coin_store():
    """The coin store: a free-gold tab (one video paying 50 gold, seven video slots paying after
    a number of videos) and an items tab sold for coins. It is the watch-video panel of the
    main menu and of the creature store; closing it returns to whichever opened it."""
    P = M + "/CoinStore"
    F = P + "/FreeCoinsScrollView"
    I = P + "/ItemScrollView"
    T = P + "/Tabs"
    store = lambda op, arg=None: [call(P, "Vexa_InAppStore", op, arg)]
    single = btn("Watc1", None, (0, 0), (20, 10), (215, 150), store("BtnClick", "watc1"),
                 color=C_PURPLE, pivot=(0, 0), children=[
        image("Icon", "icon_video", (0.5, 0), (0, 40), (56, 56)),
        text("Title", "WatchVideo", (0.5, 0), (0, 90), (200, 36), font=22),
        ui("Reward", (0.5, 0), (0, 124), (160, 36), children=[
            image("Coin", "coin", (0, 0.5), (14, 0), (28, 28)),
            text("Amount", None, (0, 0.5), (80, 0), (100, 36), font=26, color=C_GOLD,
                 raw="50")])])
    slots = []
    for k in range(7):
        col, row = (k + 1) % 4, (k + 1) // 4
        slots.append(btn("Slot_%d" % (k + 1), None, (0, 0), (20 + col * 235, 10 + row * 170),
                         (215, 150), store("FreeCashBtnClick", k + 1), color=C_BLUE,
                         pivot=(0, 0), children=[
            image("Icon", "icon_video", (0.5, 0), (0, 34), (44, 44)),
            ui("Progress", (0.5, 0), (0, 78), (200, 30), children=[
                text("Count", None, (0.5, 0.5), (-10, 0), (60, 30), font=24,
                     align="MiddleRight", raw="0"),
                text("Slash", None, (0.5, 0.5), (0, 0), (20, 30), font=24, raw="/"),
                text("Total", None, (0.5, 0.5), (10, 0), (60, 30), font=24,
                     align="MiddleLeft", raw="0")]),
            ui("Reward", (0.5, 0), (0, 118), (160, 34), children=[
                image("Coin", "coin", (0, 0.5), (14, 0), (28, 28)),
                text("Amount", None, (0, 0.5), (80, 0), (110, 34), font=24, color=C_GOLD,
                     raw="")])]))
    items = []
    for i, (key, price, amount, kind) in enumerate(COIN_ITEMS):
        path = I + "/Item_%d" % i
        items.append(btn("Item_%d" % i, None, (0, 0), (20 + i * 300, 10), (280, 170),
                         store("ItemBtnClick", i), color=C_TEAL, pivot=(0, 0), children=[
            text("Name", key, (0.5, 0), (0, 36), (260, 40), font=26),
            ui("Amount", (0.5, 0), (0, 80), (200, 36), children=[
                text("Text", None, size=(200, 36), font=24, raw="")]),
            ui("Price", (0.5, 0), (0, 130), (200, 40), children=[
                image("Gem", "gem", (0, 0.5), (30, 0), (30, 30)),
                text("Text", None, (0, 0.5), (110, 0), (120, 36), font=26, color="#80deea",
                     raw="")])]))
        items[-1]["components"].append(comp(
            "Items", name=key, nameText=path + "/Name", priceItem=price,
            priceItemText=path + "/Price/Text", rewardItem=amount,
            rewardItemText=path + "/Amount/Text", itemType=kind))

    def tab(name, key, x, arg):
        return btn(name, None, (0.5, 0.5), (x, 0), (280, 60), store("BtnClick", arg),
                   color=[0, 0, 0, 0.01], children=[
            ui("Bg", stretch=True, comps=[comp("Image", sprite="tab_off", color=C_PURPLE,
                                               raycastTarget=False)]),
            ui("Marker", (0.5, 1), (0, -4), (200, 6), pivot=(0.5, 1), comps=[
                comp("Image", sprite="tab_off", color=C_GOLD, raycastTarget=False)]),
            text("Label", key, size=(260, 56), font=26)])
    tabs = ui("Tabs", (0.5, 0), (0, 110), (600, 64), pivot=(0.5, 0), children=[
        tab("TabFreeCoins", "FreeGold", -150, "FreeCoins"), tab("TabItems", "Items", 150, "Items")])
    fields = dict(
        numberOfvideo=[v for v, _ in COIN_VIDEOS], reward=[g for _, g in COIN_VIDEOS],
        watchvideoCount=[F + "/Slot_%d/Progress/Count" % (k + 1) for k in range(7)],
        TotalWatchVideoText=[F + "/Slot_%d/Progress/Total" % (k + 1) for k in range(7)],
        rewardText=[F + "/Slot_%d/Reward/Amount" % (k + 1) for k in range(7)],
        ItemStore=[I + "/Item_%d" % i for i in range(len(COIN_ITEMS))], isItemStoreUse=True,
        money=COINS_TEXT, gold=GOLD_TEXT, videoStore=P, mainPannel=M + "/FirstMenu",
        erroPanel=P + "/NoInternet", gunStore=M + "/CreatureStore/Content",
        notEnoughMoneyPannel=P + "/NotEnoughCoins", ItemScrollView=I, FreeCoinsScrollView=F,
        btnItemStore=T + "/TabItems",
        # 0 is the tab lit whenever the panel opens, 2 and 3 the tabs' own buttons
        allBtnImages=[T + "/TabFreeCoins/Bg", T + "/TabItems/Bg", T + "/TabFreeCoins/Marker",
                      T + "/TabItems/Marker"],
        hoverImageUperButton="tab_on", normalImageUperButton="tab_off")
    ok = store("BtnClick", "btnErrorOk")
    return ui("CoinStore", stretch=True, active=False, comps=[
        comp("Vexa_InAppStore", **fields)], children=[
        dim(), frame((1000, 540), pos=(0, 50)), header("CoinStore", "coin"), tabs,
        ui("FreeCoinsScrollView", (0.5, 0), (0, 190), (980, 360), pivot=(0.5, 0),
           children=[single] + slots),
        ui("ItemScrollView", (0.5, 0), (0, 190), (980, 360), pivot=(0.5, 0), active=False,
           children=items),
        back_button(store("BtnClick", "btnCancel")),
        dialog("NoInternet", "NoInternet", "NoInternetText", [
            btn("BtnOk", "OK", (0.5, 0.5), (0, 110), (240, 80), ok, color=C_BLUE, back=True)]),
        dialog("NotEnoughCoins", "NotEnoughCoins", "NotEnoughCoinsText", [
            btn("BtnOk", "OK", (0.5, 0.5), (0, 110), (240, 80), ok, color=C_BLUE, back=True)])])


def ad_scheduler(location):
    # the loading overlay is the ad layer's template (templates/ads.json)
    return comp("AdsCallerJelk", AdLoadingPannel="AdLoadingPannel", adLocation=location)


def quit_panel():
    return dialog("QuitPanel", "QuitTitle", "QuitText", [
        btn("BtnNo", "No", (0.5, 0.5), (-150, 110), (260, 80), [mm("btnNo")], color=C_GREY, back=True),
        btn("BtnYes", "Yes", (0.5, 0.5), (150, 110), (260, 80), [mm("btnYes")], color=C_RED)])


def loading_screen():
    L = M + "/LoadingScreen"
    return ui("LoadingScreen", stretch=True, active=False, comps=[
        comp("Image", color="#0d1f26"),
        comp("loadingbarfill", loadingbar=L + "/Bar/Fill")], children=[
        image("Glow", "glow", pos=(0, -120), size=(420, 300), color=[1, 0.9, 0.6, 0.6]),
        text("Logo", None, pos=(0, -120), size=(800, 120), font=96, color=C_GOLD, raw="JAWBREAK"),
        text("Text", "Loading", pos=(0, 30), size=(600, 60), font=40),
        ui("Bar", pos=(0, 100), size=(700, 36), comps=[comp("Image", color="#37474f")],
           children=[ui("Fill", stretch=True, comps=[
               comp("Image", color=C_GREEN, fillMethod="LeftToRight")])]),
        text("Tip", "LoadingTip", pos=(0, 170), size=(900, 50), font=24, color="#b0bec5")])


def main_menu_fields():
    return dict(
        ModeSelection=M + "/ModeSelection", weaponPannel=M + "/CreatureStore",
        weaponPannel2=M + "/CreatureStore", Levelselection=M + "/LevelSelection",
        settingPannel=M + "/Settings", firstMenu=M + "/FirstMenu",
        watchVideoPannel=M + "/CoinStore", quitPannel=M + "/QuitPanel",
        AchievementPannel=M + "/AchievementPanel", store=M + "/CreatureStore",
        soundSlider=M + "/Settings/Rows/Volume/Slider",
        notificationCircle=M + "/FirstMenu/Buttons/BtnAchievement/Badge",
        notificationCircleText=M + "/FirstMenu/Buttons/BtnAchievement/Badge/Count",
        TotalCoins=GOLD_TEXT, TotalCash=GOLD_TEXT)


def menu_scene(dinosaur):
    """dinosaur: the gameplay scene's creature builder (levelgen.dinosaur), whose models the
    showroom copies."""
    S = M + "/Settings/Rows"
    logic = obj("MenuLogic", comps=[
        comp("AudioSource", playOnStart=False),
        comp("Vexa_SoundManager", btnSoundSource=LOGIC, btnSoundClip="click"),
        comp("Vexa_MainMenu", **main_menu_fields()),
        # Settings live here, always active, so that the saved quality and language apply as
        # soon as the menu opens.
        comp("Vexa_Setting", graphicCheckBox=[S + "/Quality/Q%d/Check" % i for i in range(3)],
             soundmanager=LOGIC),
        comp("Vexa_LanguageDDController", dropDown=S + "/Language/DropDown")])
    # The achievement list has an always-active object of its own (its Close() switches only
    # that object off), so the badge is counted as soon as the menu opens.
    achievements = obj("Achievements", comps=[
        comp("AchievementManager", Achievements=[ACH + "/Def_%d" % i
                                                 for i in range(len(ACHIEVEMENTS))],
             achivementPrefeb="AchievementRow",
             achivementContainer=M + "/AchievementPanel/List", money=COINS_TEXT, Gold=GOLD_TEXT,
             notificationCircle=M + "/FirstMenu/Buttons/BtnAchievement/Badge",
             notificationCircleText=M + "/FirstMenu/Buttons/BtnAchievement/Badge/Count")],
        children=achievement_definitions())
    panels = [first_page(), mode_selection(), creature_store(), level_selection(), settings(),
              achievements_panel(), coin_store(), quit_panel()]
    for fn in _extra_builders:
        panels += fn()
    canvas = obj("Menu", layer=L_UI, comps=[
        comp("Canvas", screenMatchMode="Expand", minTouchSize=lg.HUD_MIN_TOUCH,
             minFontSize=lg.HUD_MIN_FONT)], children=panels + [gold_bar(), loading_screen()])
    return {"version": 1, "uses": ["../templates/menu.json", "../templates/ads.json"], "objects": [
        obj("Sun", rot=(50, -30, 0), comps=[comp("Light", kind="Directional", color="#fff3e0",
                                                 intensity=1.0)]),
        obj("Ambient", comps=[comp("Light", kind="Ambient", color="#cfd8dc", intensity=0.5)]),
        obj("MenuCamera", pos=(0, 20, -62), rot=(14, 0, 0), comps=[
            comp("Camera", fieldOfView=55, farClip=400),
            comp("CamRotation", RotatingTarget="/Backdrop/Center")]),
        backdrop(dinosaur), showroom(dinosaur), logic, achievements, canvas]}

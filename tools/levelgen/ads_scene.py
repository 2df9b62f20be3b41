"""Scene data of the ad layer, used by levelgen.py.

  ads_templates()          templates/ads.json: the loading overlay the schedulers show
  ads_object()             the first scene's "AdsJelk" object: configuration, adapters, reward
                           dispatch (they keep themselves alive across scene loads)
  with_scheduler(p, loc)   a panel carrying the interstitial scheduler of context loc
  rewarded_video_call(t)   the button call that asks for a rewarded video through the
                           ShowAds_Jelk on object path t
"""

# The builders of the generator itself are passed in, so this module has no import cycle.
_b = {}


def init(builders):
    _b.update(builders)


OVERLAY = "AdLoadingPannel"


def ads_templates():
    comp, obj, ui, label = _b["comp"], _b["obj"], _b["ui"], _b["label"]
    overlay = obj(OVERLAY, layer=_b["L_UI"], comps=[comp("Canvas", sortOrder=50),
                                                     comp("DestroyAdsLoadPannel")], children=[
        ui("Backdrop", stretch=True, comps=[comp("Image", color=[0, 0, 0, 0.55])]),
        label("Text", "Loading...", (0.5, 0.5), (0, 0), (600, 80), font=44, key="Loading")])
    return {"version": 1, "templates": [overlay]}


def ads_object():
    comp, obj = _b["comp"], _b["obj"]
    # Identifiers are per-app settings of a real build; the simulated networks need none.
    return obj("AdsJelk", comps=[comp("AdsIds_Jelk", bannerPosition="Bottom", bannerSize="Banner"),
                             comp("AdMob_Jelk"), comp("Lovin_Jelk"), comp("Data_Jelk")])


def with_scheduler(panel, location):
    panel.setdefault("components", []).append(
        _b["comp"]("AdsCallerJelk", AdLoadingPannel=OVERLAY, adLocation=location))
    return panel


def rewarded_video_call(target):
    return {"target": target, "component": "ShowAds_Jelk", "op": "ShowRewardedAd"}


def failure_panel(panel, path, watch_button):
    """The level-failed panel: the level-end scheduler, and a "Watch Video" button that also
    asks for a rewarded video (the level controller sets the reward slot it pays)."""
    with_scheduler(panel, "GameEnd")
    panel["components"].append(_b["comp"]("ShowAds_Jelk"))
    for child in panel.get("children", []):
        if child["name"] == watch_button:
            for c in child["components"]:
                if c["type"] == "Button":
                    c["fields"]["onClick"].append(rewarded_video_call(path))
    return panel

"""Time axes end to end: datetime columns from every source, calendar ticks, labels, zones."""
import datetime
import pathlib
import pickle

import numpy as np
import pandas as pd
import polars as pl
import pyarrow as pa
import pytest

UTC = datetime.timezone.utc
DAYS = ["2025-03-01", "2025-03-02", "2025-03-03", "2025-03-04", "2025-03-05"]
VALUES = [1.0, 3.0, 2.0, 5.0, 4.0]


def template(x_axis=None, layers=None, schema=None):
    return {
        "figure": {"width": 900, "height": 400, "title": {"visible": False}},
        "datasets": [{"name": "d", "schema": schema or {"t": "datetime", "v": "number"}}],
        "panels": [{
            "xAxis": {"title": {"visible": False}, **(x_axis or {})},
            "yAxis": {"visible": False},
            # No padding: the data ends are the axis ends.
            "layers": layers or [{"type": "scatter", "dataset": "d", "config": {"domainPadding": 0},
                                  "mapping": {"x": {"field": "t"}, "y": {"field": "v"}}}],
        }],
    }


def texts(plot):
    return [c["text"] for c in plot.get_commands()["commands"] if c["type"] == "text"]


def drawn(make_plot, t, x_axis=None):
    return make_plot(template(x_axis)).with_data("d.t", t).with_data("d.v", VALUES)


def berlin(days):
    return [datetime.datetime.fromisoformat(d).replace(tzinfo=UTC).astimezone(
        datetime.timezone(datetime.timedelta(hours=1))) for d in days]


@pytest.mark.parametrize(
    "source",
    [
        lambda: np.array(DAYS, dtype="datetime64[s]"),
        lambda: np.array(DAYS, dtype="datetime64[D]"),
        lambda: np.array(DAYS, dtype="datetime64[ms]")[::-1][::-1],  # a strided view is converted
        lambda: pd.Series(pd.to_datetime(DAYS)),
        lambda: pd.Series(pd.to_datetime(DAYS).tz_localize("UTC").tz_convert("Europe/Berlin")),
        lambda: pd.DatetimeIndex(DAYS).as_unit("s"),
        lambda: pl.Series([datetime.datetime.fromisoformat(d) for d in DAYS]),
        lambda: pl.Series([datetime.date.fromisoformat(d) for d in DAYS]),
        lambda: pa.array([datetime.datetime.fromisoformat(d) for d in DAYS], type=pa.timestamp("ms", tz="Asia/Tokyo")),
        lambda: pa.chunked_array([pa.array([datetime.date.fromisoformat(d) for d in DAYS[:2]], type=pa.date32()),
                                  pa.array([datetime.date.fromisoformat(d) for d in DAYS[2:]], type=pa.date32())]),
        lambda: pa.array([datetime.date.fromisoformat(d) for d in DAYS], type=pa.date64()),
        lambda: [datetime.datetime.fromisoformat(d) for d in DAYS],
        lambda: berlin(DAYS),
        lambda: [datetime.date.fromisoformat(d) for d in DAYS],
        lambda: [pd.Timestamp(d) for d in DAYS],
    ],
)
def test_every_source_draws_the_same_instants(make_plot, source):
    reference = drawn(make_plot, np.array(DAYS, dtype="datetime64[ns]"))
    plot = drawn(make_plot, source())
    assert plot.get_commands() == reference.get_commands()
    assert texts(plot) == ["Mar", "Mar 2", "Mar 3", "Mar 4", "Mar 5"]


def test_nanosecond_arrays_are_held_without_a_copy(make_plot):
    t = np.array(DAYS, dtype="datetime64[ns]")
    plot = drawn(make_plot, t)
    t += np.timedelta64(1, "D")  # in place: the next render reads the new instants
    assert texts(plot) == ["Mar 2", "Mar 3", "Mar 4", "Mar 5", "Mar 6"]
    t[3] = np.datetime64("NaT")
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == ("resolvePlotIR: missing instant (NaT) in the data of 'panels[0].layers[0].mapping.x.field' "
                            "at 'panels[0].xAxis'")


@pytest.mark.parametrize(
    "data, row",
    [
        (np.array(["2025-03-01", "NaT", "2025-03-02"], dtype="datetime64[ns]"), 1),
        (np.array(["2025-03-01", "2025-03-02", "NaT"], dtype="datetime64[D]"), 2),
        (pd.Series(pd.to_datetime(["2025-03-01", None])), 1),
        (pd.Series(pd.to_datetime([None, "2025-03-01"]).tz_localize("UTC")), 0),
        (pl.Series([datetime.datetime(2025, 3, 1), None]), 1),
        (pa.array([None, datetime.date(2025, 3, 1)], type=pa.date32()), 0),
        (pd.Series([pd.Timestamp("2025-03-01"), pd.NaT], dtype=object), 1),
    ],
)
def test_missing_instants_are_refused_with_field_and_row(make_plot, data, row):
    with pytest.raises(TypeError) as e:
        make_plot(template()).with_data("d.t", data)
    assert str(e.value) == f"with_data() column 'd.t' has a missing value at row {row}"


@pytest.mark.parametrize(
    "data, row",
    [
        (np.array(["2025-01-01", "1500-01-01"], dtype="datetime64[D]"), 1),
        (np.array(["9999-12-31"], dtype="datetime64[s]"), 0),
        ([datetime.datetime(2025, 1, 1), datetime.datetime(1, 1, 1)], 1),
        (pa.array([datetime.date(3000, 1, 1)], type=pa.date32()), 0),
    ],
)
def test_instants_beyond_nanoseconds_are_refused(make_plot, data, row):
    with pytest.raises(ValueError) as e:
        make_plot(template()).with_data("d.t", data)
    assert str(e.value) == (
        f"with_data() column 'd.t' has a date outside the nanosecond range (years 1678 to 2261) at row {row}")


def test_lists_of_dates_hold_only_dates(make_plot):
    with pytest.raises(TypeError) as e:
        make_plot(template()).with_data("d.t", [datetime.date(2025, 1, 1), 5.0])
    assert str(e.value) == "datetime data sequences cannot contain non-date values"


@pytest.mark.parametrize(
    "schema, field, data, message",
    [
        ({"t": "number", "v": "number"}, "t", np.array(DAYS, dtype="datetime64[D]"),
         "buildBoundIR: type mismatch for 'd.t' (schema='number', provided='datetime')"),
        ({"t": "datetime", "v": "number"}, "t", [1.0, 2.0, 3.0, 4.0, 5.0],
         "buildBoundIR: type mismatch for 'd.t' (schema='datetime', provided='number')"),
    ],
)
def test_datetime_and_number_fields_do_not_mix(make_plot, schema, field, data, message):
    plot = make_plot(template(schema=schema)).with_data("d.t", data).with_data("d.v", VALUES)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == message


def test_one_axis_cannot_show_datetime_and_number_fields(make_plot):
    layers = [{"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "t"}, "y": {"field": "v"}}},
              {"type": "scatter", "dataset": "d", "mapping": {"x": {"field": "v"}, "y": {"field": "v"}}}]
    plot = make_plot(template(layers=layers)).with_data("d.t", np.array(DAYS, dtype="datetime64[D]"))
    with pytest.raises(RuntimeError) as e:
        plot.with_data("d.v", VALUES).get_commands()
    assert str(e.value) == (
        "resolvePlotIR: axis 'panels[0].xAxis' mixes datetime field 't' at 'panels[0].layers[0].mapping.x.field' "
        "and number field 'v' at 'panels[0].layers[1].mapping.x.field'")


MONTHS = pd.date_range("2023-01-01", "2025-12-01", freq="MS")


@pytest.mark.parametrize(
    "t, x_axis, labels",
    [
        (MONTHS, {"tickMode": "nice", "tickCount": 4}, ["2023", "2024", "2025", "2026"]),
        (MONTHS[:12], {"tickMode": "nice", "tickCount": 5}, ["2023", "Apr", "Jul", "Oct", "2024"]),
        (pd.date_range("2025-03-03", "2025-03-04", freq="h"), {"tickMode": "nice", "tickCount": 4},
         ["Mar 3", "06:00", "12:00", "18:00", "Mar 4"]),
        (pd.date_range("2025-03-03", periods=5, freq="15s"), {"tickMode": "nice", "tickCount": 4},
         ["Mar 3", "00:00:15", "00:00:30", "00:00:45", "00:01"]),
        (MONTHS[:12], {"tickMode": "nice", "tickCount": 5, "tickLabelFormat": "%b %Y"},
         ["Jan 2023", "Apr 2023", "Jul 2023", "Oct 2023", "Jan 2024"]),
        # "uniform", the default, takes calendar ticks too, inside the data range.
        (MONTHS[:12], {}, ["2023", "Apr", "Jul", "Oct"]),
        (MONTHS[:12], {"min": "2023-01-01", "max": "2023-07-01", "tickCount": 6},
         ["2023", "Feb", "Mar", "Apr", "May", "Jun", "Jul"]),
        (MONTHS[:12], {"min": 1672531200, "max": "2023-07-01T00:00:00+00:00", "tickCount": 2},
         ["2023", "Apr", "Jul"]),
        (MONTHS[:12], {"tickMode": "values", "tickValues": ["2023-02-14", "2023-06-01T12:00", 1698796800, "1999-01-01"]},
         ["Feb 14", "12:00", "Nov"]),
        (MONTHS[:12], {"min": "2023-03-01", "max": "2023-05-01", "invert": True, "tickCount": 2},
         ["May", "Apr", "Mar"]),
    ],
)
def test_calendar_ticks_and_labels(make_plot, t, x_axis, labels):
    plot = make_plot(template(x_axis)).with_data("d.t", t).with_data("d.v", np.arange(len(t), dtype=float))
    assert texts(plot) == labels


def test_ticks_follow_daylight_saving_time_in_the_axis_zone(make_plot):
    # Clocks in Berlin go from 02:00 to 03:00 on 2025-03-30 and from 03:00 back to 02:00 on 2025-10-26.
    spring = pd.date_range("2025-03-29T23:00Z", "2025-03-30T03:00Z", freq="h")
    autumn = pd.date_range("2025-10-25T23:00Z", "2025-10-26T02:00Z", freq="h")
    axis = {"timeZone": "Europe/Berlin", "tickMode": "nice", "tickCount": 4, "tickLabelFormat": "%H:%M"}
    plot = make_plot(template(axis)).with_data("d.v", np.arange(5.0))
    assert texts(plot.with_data("d.t", spring)) == ["00:00", "01:00", "03:00", "04:00", "05:00"]
    assert texts(plot.with_data("d.t", autumn).with_data("d.v", np.arange(4.0))) == ["01:00", "02:00", "02:00", "03:00"]


def test_a_secondary_time_axis(make_plot):
    layers = [{"type": "scatter", "dataset": "d", "axisData": {"x": "secondary"}, "config": {"domainPadding": 0},
               "mapping": {"x": {"field": "t"}, "y": {"field": "v"}}}]
    tpl = template({"visible": False}, layers)
    tpl["panels"][0]["xSecondary"] = {"visible": True, "title": {"visible": False}, "timeZone": "+05:30",
                                      "tickMode": "nice", "tickCount": 4, "tickLabelFormat": "%d %H:%M"}
    plot = make_plot(tpl).with_data("d.t", np.array(["2025-03-01", "2025-03-02"], dtype="datetime64[s]"))
    # 05:30 on both days in that zone: widened to whole steps of 12 hours.
    assert texts(plot.with_data("d.v", [1.0, 2.0])) == ["01 00:00", "01 12:00", "02 00:00", "02 12:00"]


def test_histograms_bin_instants_and_label_the_axis_as_time(make_plot):
    layers = [{"type": "histogram", "dataset": "d", "mapping": {"data": {"field": "t", "axis": "x"}},
               "config": {"binCount": 4, "domainPadding": 0}}]
    plot = make_plot(template({"tickMode": "nice", "tickCount": 4}, layers))
    plot.with_data("d.t", pd.date_range("2025-01-01", "2025-12-31", freq="D"))
    assert texts(plot) == ["2025", "Apr", "Jul", "Oct", "2026"]


@pytest.mark.parametrize(
    "x_axis, message",
    [
        ({"timeZone": "Mars/Olympus"}, "resolvePlotIR: unknown time zone 'Mars/Olympus' at 'panels[0].xAxis.timeZone'"),
        ({"timeZone": "../../etc/passwd"},
         "resolvePlotIR: unknown time zone '../../etc/passwd' at 'panels[0].xAxis.timeZone'"),
        ({"timeZone": "/usr/share/zoneinfo/UTC"},
         "resolvePlotIR: unknown time zone '/usr/share/zoneinfo/UTC' at 'panels[0].xAxis.timeZone'"),
        ({"min": "2025-02-30"}, "resolvePlotIR: invalid date or time '2025-02-30' at 'panels[0].xAxis.min'"),
        ({"max": "soon"}, "resolvePlotIR: invalid date or time 'soon' at 'panels[0].xAxis.max'"),
        ({"min": 1e15}, "resolvePlotIR: time axis end lies outside the years 1 to 9999 at 'panels[0].xAxis.min'"),
        ({"min": "2025-03-05", "max": "2025-03-01"}, "resolvePlotIR: axis min must be <= max at 'panels[0].xAxis'"),
        ({"tickLabelFormat": "%.2f"},
         "resolvePlotIR: unsupported time label format '%.2f' at 'panels[0].xAxis.tickLabelFormat'"),
        ({"tickMode": "values", "tickValues": ["2025-03-01", "garbage"]},
         "resolvePlotIR: invalid date or time 'garbage' at 'panels[0].xAxis.tickValues'"),
        ({"scale": "log"}, "resolvePlotIR: log axis cannot show datetime field 't' at 'panels[0].layers[0].mapping.x.field'"),
    ],
)
def test_bad_time_axis_settings_are_named(make_plot, x_axis, message):
    plot = drawn(make_plot, np.array(DAYS, dtype="datetime64[D]"), x_axis)
    with pytest.raises(RuntimeError) as e:
        plot.get_commands()
    assert str(e.value) == message


def test_time_scale_needs_datetime_fields(make_plot):
    plot = make_plot(template({"scale": "time"}, schema={"t": "number", "v": "number"}))
    with pytest.raises(RuntimeError) as e:
        plot.with_data("d.t", [1.0, 2.0, 3.0, 4.0, 5.0]).with_data("d.v", VALUES).get_commands()
    assert str(e.value) == (
        "resolvePlotIR: time axis needs datetime fields, found number field 't' at 'panels[0].layers[0].mapping.x.field'")


@pytest.mark.parametrize(
    "t, x_axis, labels",
    [
        # Equal instants: a day around them.
        (np.full(3, np.datetime64("2025-03-01T12:00", "ns")), {"tickCount": 2},
         ["Mar", "12:00", "Mar 2"]),
        (np.array(DAYS[:1], dtype="datetime64[ns]"), {"min": "0001-01-01", "max": "9999-12-31", "tickCount": 5},
         ["2000", "4000", "6000", "8000"]),
        (np.array(DAYS[:1], dtype="datetime64[ns]"), {"min": "2025-03-01", "max": "2025-03-01"}, ["Mar"]),
    ],
)
def test_degenerate_spans_give_sound_axes(make_plot, t, x_axis, labels):
    plot = make_plot(template(x_axis)).with_data("d.t", t).with_data("d.v", np.arange(len(t), dtype=float))
    assert texts(plot) == labels


def test_pickled_plots_keep_their_datetime_columns(make_plot):
    plot = drawn(make_plot, [datetime.date.fromisoformat(d) for d in DAYS])
    assert pickle.loads(pickle.dumps(plot)).get_commands() == plot.get_commands()


@pytest.mark.parametrize(
    "x_axis, message",
    [
        ({"min": "2025-01-01"}, "resolvePlotIR: axis min '2025-01-01' needs a time axis at 'panels[0].xAxis.min'"),
        ({"max": "2025-01-01"}, "resolvePlotIR: axis max '2025-01-01' needs a time axis at 'panels[0].xAxis.max'"),
        ({"tickMode": "values", "tickValues": [1, "2025"]},
         "resolvePlotIR: tick value '2025' needs a time axis at 'panels[0].xAxis.tickValues'"),
    ],
)
def test_number_axes_refuse_dates_written_as_text(make_plot, x_axis, message):
    plot = make_plot(template(x_axis, schema={"t": "number", "v": "number"}))
    with pytest.raises(RuntimeError) as e:
        plot.with_data("d.t", [1.0, 2.0, 3.0, 4.0, 5.0]).with_data("d.v", VALUES).get_commands()
    assert str(e.value) == message


def test_zone_names_are_read_from_the_folder_set(make_plot, tmp_path):
    import _tarquell
    import tzdata

    plot = drawn(make_plot, np.array(["2025-07-01T00:00"], dtype="datetime64[ns]"),
                 {"timeZone": "Europe/Berlin", "tickMode": "values", "tickValues": ["2025-07-01T00:00:00Z"],
                  "tickLabelFormat": "%H:%M"}).with_data("d.v", [1.0])
    try:
        _tarquell.set_time_zone_folder(tmp_path)
        with pytest.raises(RuntimeError) as e:
            plot.get_commands()
        assert str(e.value) == "resolvePlotIR: unknown time zone 'Europe/Berlin' at 'panels[0].xAxis.timeZone'"
        # The tzdata package's copy, which `import tarquell` takes where the system has none.
        _tarquell.setTimeZoneFolder(pathlib.Path(tzdata.__file__).parent / "zoneinfo")
        assert texts(plot) == ["02:00"]
    finally:
        _tarquell.set_time_zone_folder(None)
    assert texts(plot) == ["02:00"]

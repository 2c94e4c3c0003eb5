-- One Ardour case, run by Ardour's headless session runner (luasession) on the Dummy backend:
-- a session with two MIDI tracks, one for each format of Noteweft, each with
--   chord (presses C4, or C4 E4 G4) -> Noteweft -> logger (writes what Noteweft plays),
-- a tempo map and a metre, Noteweft's settings, an optional loop range, and a script of
-- transport moves. run-ardour-cases.py sets the case in the environment and reads the log.
--
-- NW_SESSION_DIR   folder for the session (created)
-- NW_TEMPOS        tempo points "quarter:notes per minute:note value", separated by ";"
-- NW_METRE         "numerator/denominator"
-- NW_SPEED         index of Noteweft's "Speed in Notes" choice
-- NW_LV2_SPEED     the LV2's "speed" value instead (a scale point's, as the runner read it from
--                  the bundle), or empty
-- NW_LATCH         0 or 1
-- NW_NOTES         1 or 3 notes in the chord
-- NW_PRESS_AT      the timeline frame where the chord is pressed while rolling; -1: at once
-- NW_LOOP          "start:end" in frames, or empty
-- NW_SCRIPT        transport moves separated by ";": roll, stop, loop, locate:FRAME, wait:SECONDS

local function env(name, default)
	local value = os.getenv(name)
	if value == nil or value == "" then return default end
	return value
end

local function split(text, separator)
	local parts = {}
	for part in string.gmatch(text, "[^" .. separator .. "]+") do parts[#parts + 1] = part end
	return parts
end

local function fail(message)
	print("ardour-session: " .. message)
	os.exit(1)
end

local session_dir = env("NW_SESSION_DIR")
local session_name = "case"
local rate = 48000
local source = ARDOUR.TransportRequestSource.TRS_UI

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
AudioEngine:set_sample_rate(rate)
AudioEngine:set_buffer_size(1024)
if not create_session(session_dir, session_name, rate) then fail("cannot create the session") end

-- The tempo map and the metre.
do
	local map = Temporal.TempoMap.fetch_writable()
	local metre = split(env("NW_METRE", "4/4"), "/")
	map:set_meter(Temporal.Meter(tonumber(metre[1]), tonumber(metre[2])), Temporal.timepos_t(0))
	for _, point in ipairs(split(env("NW_TEMPOS", "0:120:4"), ";")) do
		local fields = split(point, ":")
		local at = Temporal.timepos_t.from_ticks(math.floor(tonumber(fields[1]) * Temporal.ticks_per_beat + 0.5))
		local npm = tonumber(fields[2])
		map:set_tempo(Temporal.Tempo(npm, npm, tonumber(fields[3])), at)
	end
	Temporal.TempoMap.update(map)
end

local formats = {
	{ name = "LV2", id = "urn:quillmark:noteweft", type = ARDOUR.PluginType.LV2 },
	{ name = "VST3", id = "Noteweft", type = ARDOUR.PluginType.VST3 },
}

local function new_plugin(id, type)
	local plugin = ARDOUR.LuaAPI.new_plugin(Session, id, type, "")
	if plugin:isnil() then fail("plug-in not found: " .. id) end
	return plugin
end

local function make_tracks()
	local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
	for index, format in ipairs(formats) do
		local list = Session:new_midi_track(midi, midi, false, ARDOUR.PluginInfo(), nil, nil, 1,
			"Noteweft " .. format.name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
		local track
		for t in list:iter() do track = t end
		local chord = new_plugin("urn:quillmark:noteweft-test:chord", ARDOUR.PluginType.LV2)
		local noteweft = new_plugin(format.id, format.type)
		local logger = new_plugin("urn:quillmark:noteweft-test:logger", ARDOUR.PluginType.LV2)
		for position, processor in ipairs({ chord, noteweft, logger }) do
			if track:add_processor_by_index(processor, position - 1, nil, true) ~= 0 then
				fail("cannot add a plug-in to the " .. format.name .. " track")
			end
		end
	end
end

-- The processors of a track: chord, Noteweft, logger.
local function processors(index)
	local track = Session:route_by_name("Noteweft " .. formats[index].name)
	if track:isnil() then fail("track missing: " .. formats[index].name) end
	return track:nth_plugin(0), track:nth_plugin(1), track:nth_plugin(2)
end

-- Noteweft's settings: LV2 parameters are properties with their plain values, VST3
-- parameters controls with normalised values.
local function set_noteweft(processor, format, settings)
	local automatable = processor:to_automatable()
	local wanted = {}
	for _, setting in ipairs(settings) do
		if format.type == ARDOUR.PluginType.LV2 then
			wanted["property-urn:quillmark:noteweft:" .. setting.id] = setting.plain
		else
			wanted[setting.name] = setting.normalised
		end
	end
	local found = 0
	for parameter in automatable:all_automatable_params():iter() do
		local control = automatable:automation_control(parameter, false)
		local value = wanted[control:name()]
		if value ~= nil then
			control:set_value(value, PBD.GroupControlDisposition.NoGroup)
			found = found + 1
		end
	end
	if found ~= #settings then fail("Noteweft " .. format.name .. ": settings not found") end
end

local function configure(hold)
	local speed = tonumber(env("NW_SPEED", "4"))
	local latch = tonumber(env("NW_LATCH", "0"))
	local settings = {
		{ id = "speed", name = "Speed in Notes", plain = tonumber(env("NW_LV2_SPEED", speed)), normalised = speed / 20 },
		{ id = "latch", name = "Latch", plain = latch, normalised = latch },
	}
	for index, format in ipairs(formats) do
		local chord, noteweft, logger = processors(index)
		ARDOUR.LuaAPI.set_processor_param(chord, 0, tonumber(env("NW_PRESS_AT", "0")))
		ARDOUR.LuaAPI.set_processor_param(chord, 1, tonumber(env("NW_NOTES", "3")))
		ARDOUR.LuaAPI.set_processor_param(chord, 2, index - 1)
		ARDOUR.LuaAPI.set_processor_param(chord, 3, hold)
		ARDOUR.LuaAPI.set_processor_param(logger, 0, index - 1)
		set_noteweft(noteweft, format, settings)
	end
end

make_tracks()
-- Nothing is pressed while the session is set up and saved.
configure(0)

-- Lua cannot mark a loop range: it goes into the session file, which is then loaded again.
local loop = env("NW_LOOP", "")
if loop ~= "" then
	Session:save_state("", false, false, false, false, false)
	close_session()
	local range = split(loop, ":")
	local file_name = session_dir .. "/" .. session_name .. ".ardour"
	local file = io.open(file_name, "r")
	local text = file:read("a")
	file:close()
	-- Positions in the session file count superclock ticks, 282240000 a second.
	local function superclock(frame) return string.format("a%d", math.floor(tonumber(frame) * (282240000 / rate))) end
	local location = string.format(
		'<Location id="4242" name="Loop" start="%s" end="%s" flags="IsAutoLoop,IsHidden" locked="0" timestamp="0" cue="0"/>',
		superclock(range[1]), superclock(range[2]))
	local replaced
	text, replaced = string.gsub(text, "<Locations>", "<Locations>" .. location, 1)
	if replaced ~= 1 then
		text, replaced = string.gsub(text, "<Locations/>", "<Locations>" .. location .. "</Locations>", 1)
	end
	if replaced ~= 1 then fail("no Locations in the session file") end
	file = io.open(file_name, "w")
	file:write(text)
	file:close()
	if not load_session(session_dir, session_name) then fail("cannot load the session again") end
	if Session:locations():auto_loop_location() == nil then fail("the loop range did not load") end
	configure(0)
end

ARDOUR.LuaAPI.usleep(200000)
configure(1)
ARDOUR.LuaAPI.usleep(100000)

for _, step in ipairs(split(env("NW_SCRIPT", "roll;wait:2;stop"), ";")) do
	local fields = split(step, ":")
	local action = fields[1]
	if action == "roll" then
		Session:request_roll(source)
	elseif action == "stop" then
		Session:request_stop(false, false, source)
	elseif action == "loop" then
		Session:request_play_loop(true, true)
	elseif action == "locate" then
		Session:request_locate(tonumber(fields[2]), false, ARDOUR.LocateTransportDisposition.MustStop, source)
	elseif action == "wait" then
		ARDOUR.LuaAPI.usleep(math.floor(tonumber(fields[2]) * 1000000))
	else
		fail("unknown step " .. step)
	end
end

-- Latch goes off, then the keys come up, so that every note ends before the session closes.
for index, format in ipairs(formats) do
	local _, noteweft, _ = processors(index)
	set_noteweft(noteweft, format, { { id = "latch", name = "Latch", plain = 0, normalised = 0 } })
end
ARDOUR.LuaAPI.usleep(200000)
for index, _ in ipairs(formats) do
	local chord, _, _ = processors(index)
	ARDOUR.LuaAPI.set_processor_param(chord, 3, 0)
end
ARDOUR.LuaAPI.usleep(500000)
close_session()
print("ardour-session: done")

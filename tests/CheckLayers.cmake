# Checks the layers by their #include lines (cmake -DSOURCE_DIR=<repo> [-DQT_HEADERS=<qt include dir>] -P ...):
# platform reaches neither core, the link server nor the windows; core, the link server, the benchmarks and every
# test outside tests/gui reach neither the windows nor a Qt Gui/Widgets/PrintSupport header (the benchmarks of
# the windows' layer, bench/bench_gui_*.cpp, excepted), whatever the
# spelling (full path, ../, module prefix). The include roots of the build stop the plain spellings already;
# this catches the paths relative to the including file.
#
# It also checks the areas of src/ (src/platform/<dir>, src/core/<dir>, src/linkserver, src/gui/<dir>): an area
# includes only from itself and the areas before it in area_order, and no include closes a cycle between areas.
# Inside core/base, which every area needs, the same holds for its parts (a header with its source): each
# includes only the parts before it in base_order.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
file(REAL_PATH ${SOURCE_DIR} SOURCE_DIR)

set(gui_paths src/gui/ tests/gui/ tests/support/Controls.h tests/support/RoadNode.h tests/support/WindowSteps.h)
set(gui_modules QtGui QtWidgets QtPrintSupport QtOpenGL QtOpenGLWidgets)
set(roots ${SOURCE_DIR}/src ${SOURCE_DIR}/tests)

# name -> "forbidden path prefixes" for every file of that layer
set(layers platform core linkserver tests bench)
set(platform_files src/platform)
set(platform_forbidden src/core/ src/linkserver/ ${gui_paths})
set(core_files src/core)
set(core_forbidden ${gui_paths})
set(linkserver_files src/linkserver)
set(linkserver_forbidden ${gui_paths})
set(tests_files tests)
set(tests_forbidden ${gui_paths})
set(bench_files bench)
set(bench_forbidden ${gui_paths})

# The areas from the lowest up. Each may include from the areas before it, never from one after it. base holds
# what every area needs (program context, switches, paths, translation, messages, settings); the link server
# stands above core, which reaches it only through the automation registry (the programs register it); app on
# either side is the top that ties the areas together. An area missing here is held to the cycle rule only.
set(area_order
  platform/files platform/os platform/ui platform/automation platform/ipc platform/store
  core/base core/trace core/network core/link core/db core/upload core/boards core/generate core/subscribers
  core/netplan core/boardchanges core/environment core/tracesend core/views core/app
  linkserver
  gui/base gui/link gui/trace gui/db gui/boards gui/subscribers gui/environment gui/upload gui/generate gui/network gui/views gui/app)

# The parts of core/base from the lowest up: the context holds what the others read, the working directory
# comes before what is kept in it, the message box translates, and the settings report through it (the context
# keeps them without knowing them: Settings.cpp makes them). A part missing here is held to the cycle rule only.
set(base_order
  BuildProfile Feedback LanguageState TracePointTable ProgramContext WorkingDir Switches Translation MessageBox CommandResult
  Settings Tools TableTools LongWork ProtocolFiles MainSession)

# A bare Qt header name (<QWidget>, <qdialog.h>) belongs to a forbidden module when that module's folder has it.
function(is_gui_qt_header name result)
  set(${result} FALSE PARENT_SCOPE)
  foreach(module IN LISTS gui_modules)
    if(name MATCHES "(^|/)${module}/" OR name MATCHES "^${module}$")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(QT_HEADERS AND NOT name MATCHES "/" AND name MATCHES "^[Qq]")
    foreach(module IN LISTS gui_modules)
      if(EXISTS ${QT_HEADERS}/${module}/${name} AND NOT EXISTS ${QT_HEADERS}/QtCore/${name})
        set(${result} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
endfunction()

# The project file an include line reaches, relative to SOURCE_DIR ("" when none): beside the including file
# (quoted only), then under the source roots, or the path itself when it is absolute.
function(resolve_include dir quote name result)
  set(candidates)
  if(IS_ABSOLUTE ${name})
    list(APPEND candidates ${name})
  else()
    if(quote STREQUAL "\"")
      list(APPEND candidates ${dir}/${name})
    endif()
    foreach(root IN LISTS roots)
      list(APPEND candidates ${root}/${name})
    endforeach()
  endif()
  foreach(candidate IN LISTS candidates)
    if(EXISTS ${candidate})
      file(REAL_PATH ${candidate} target)
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${target})
      set(${result} ${rel} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

# The area of a file relative to SOURCE_DIR, or "" outside the areas (the programs, tests, benchmarks).
function(area_of rel result)
  set(${result} "" PARENT_SCOPE)
  if(rel MATCHES "^src/(platform|core|gui)/([^/]+)/")
    set(${result} "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}" PARENT_SCOPE)
  elseif(rel MATCHES "^src/linkserver/")
    set(${result} linkserver PARENT_SCOPE)
  endif()
endfunction()

# Calls handler(file line quote name dir) for every #include line of the files.
macro(for_each_include files handler)
  foreach(file IN LISTS ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(dir ${file} DIRECTORY)
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        cmake_language(CALL ${handler} ${file} "${line}" ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${dir})
      endif()
    endforeach()
  endforeach()
endmacro()

set(faults)

macro(check_layer_include file line quote name dir)
  is_gui_qt_header(${name} qt_gui)
  if(qt_gui)
    list(APPEND faults "${file}: ${line}")
  else()
    resolve_include(${dir} ${quote} ${name} rel)
    foreach(prefix IN LISTS ${layer}_forbidden)
      string(FIND "${rel}" "${prefix}" at)
      if(rel AND at EQUAL 0)
        list(APPEND faults "${file}: ${line}  (reaches ${rel})")
      endif()
    endforeach()
  endif()
endmacro()

foreach(layer IN LISTS layers)
  set(files)
  foreach(folder IN LISTS ${layer}_files)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    list(APPEND files ${found})
  endforeach()
  if(layer STREQUAL "tests")
    list(FILTER files EXCLUDE REGEX "^${SOURCE_DIR}/tests/gui/")
    list(REMOVE_ITEM files ${SOURCE_DIR}/tests/support/Controls.h ${SOURCE_DIR}/tests/support/RoadNode.h
         ${SOURCE_DIR}/tests/support/WindowSteps.h)
  endif()
  if(layer STREQUAL "bench")
    # bench_gui_*.cpp measure the windows' layer itself.
    list(FILTER files EXCLUDE REGEX "^${SOURCE_DIR}/bench/bench_gui_[^/]*$")
  endif()
  for_each_include(files check_layer_include)
endforeach()

# --- Areas: the order, then cycles among the areas the order does not place ---
# Records the include from -> to among edges, and a fault at where when order places to above from.
macro(check_order edges order from to what where)
  list(APPEND ${edges} "${from}>${to}")
  list(FIND ${order} ${from} from_rank)
  list(FIND ${order} ${to} to_rank)
  if(from_rank GREATER -1 AND to_rank GREATER from_rank)
    list(APPEND faults "${where}  (${from} may not include ${to}, ${what} above it)")
  endif()
endmacro()

set(area_edges) # "from>to" once per pair
macro(check_area_include file line quote name dir)
  resolve_include(${dir} ${quote} ${name} rel)
  area_of("${rel}" to)
  if(to AND NOT to STREQUAL from)
    check_order(area_edges area_order ${from} ${to} "an area" "${file}: ${line}")
  endif()
endmacro()

file(GLOB_RECURSE area_files ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
foreach(area_file IN LISTS area_files)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${area_file})
  area_of("${rel}" from)
  if(from)
    set(one ${area_file})
    for_each_include(one check_area_include)
  endif()
endforeach()
list(REMOVE_DUPLICATES area_edges)

# The nodes of edges ("a>b") that lie on a cycle or between two: peels off every node that has no remaining
# edge in or out until nothing changes.
function(edges_on_cycles edges result)
  set(remaining ${edges})
  while(TRUE)
    set(sources)
    set(targets)
    foreach(edge IN LISTS remaining)
      string(REPLACE ">" ";" pair ${edge})
      list(GET pair 0 a)
      list(GET pair 1 b)
      list(APPEND sources ${a})
      list(APPEND targets ${b})
    endforeach()
    set(kept)
    foreach(edge IN LISTS remaining)
      string(REPLACE ">" ";" pair ${edge})
      list(GET pair 0 a)
      list(GET pair 1 b)
      if(b IN_LIST sources AND a IN_LIST targets)
        list(APPEND kept ${edge})
      endif()
    endforeach()
    if("${kept}" STREQUAL "${remaining}")
      break()
    endif()
    set(remaining ${kept})
  endwhile()
  list(JOIN remaining ", " text)
  string(REPLACE ">" " -> " text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

edges_on_cycles("${area_edges}" cycle)
if(cycle)
  list(APPEND faults "Include cycle between areas among: ${cycle}")
endif()

# --- The parts of core/base: the order, then cycles among the parts it does not place ---
set(base_edges)
macro(check_base_include file line quote name dir)
  resolve_include(${dir} ${quote} ${name} rel)
  if(rel MATCHES "^src/core/base/([^/]+)\\.h$")
    set(to ${CMAKE_MATCH_1})
    if(NOT to STREQUAL from)
      check_order(base_edges base_order ${from} ${to} "a part of core/base" "${file}: ${line}")
    endif()
  endif()
endmacro()

file(GLOB base_files ${SOURCE_DIR}/src/core/base/*.cpp ${SOURCE_DIR}/src/core/base/*.h)
foreach(base_file IN LISTS base_files)
  get_filename_component(from ${base_file} NAME_WE)
  set(one ${base_file})
  for_each_include(one check_base_include)
endforeach()
list(REMOVE_DUPLICATES base_edges)
edges_on_cycles("${base_edges}" cycle)
if(cycle)
  list(APPEND faults "Include cycle between the parts of core/base among: ${cycle}")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()

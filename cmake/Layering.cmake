# The layers, checked by the build: a logic target (every *_ops library and
# each target named by restaurant_logic_target) reaches neither Qt Widgets nor
# Qt Print Support, directly or through what it links.
#
# Two checks, because Qt's base include folder lets "#include <QtWidgets/...>"
# compile in any target that links Qt Core:
#  - at configure time, the link libraries of every logic target are walked to
#    the end; reaching a forbidden module stops the configuration and names the
#    chain of targets that led there;
#  - at compile time, logic targets see cmake/widgetguard first, whose copies of
#    the modules' global headers stop the compiler with an error.

set(RESTAURANT_FORBIDDEN_IN_LOGIC Qt6::Widgets Qt6::PrintSupport)
set(RESTAURANT_WIDGET_GUARD_DIR ${CMAKE_CURRENT_LIST_DIR}/widgetguard)

# Marks a target as logic: it links nothing that draws windows or prints.
function(restaurant_logic_target target)
    set_property(GLOBAL APPEND PROPERTY RESTAURANT_LOGIC_TARGETS ${target})
endfunction()

# The direct link libraries of a target, as target names (generator
# expressions other than $<LINK_ONLY:...> and plain files are left out).
function(_restaurant_direct_links target out)
    get_target_property(imported ${target} IMPORTED)
    set(raw "")
    if(NOT imported)
        get_target_property(own ${target} LINK_LIBRARIES)
        if(own)
            list(APPEND raw ${own})
        endif()
    endif()
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    if(iface)
        list(APPEND raw ${iface})
    endif()
    set(result "")
    foreach(item IN LISTS raw)
        if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
            set(item "${CMAKE_MATCH_1}")
        endif()
        if(item MATCHES "^::@" OR item MATCHES "\\$<")
            continue()
        endif()
        if(TARGET ${item})
            get_target_property(aliased ${item} ALIASED_TARGET)
            if(aliased)
                set(item ${aliased})
            endif()
            list(APPEND result ${item})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES result)
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets out to the chain "a -> b -> Qt6::Widgets" by which target reaches a
# forbidden module, or to an empty text. seen is the name of a global
# property holding the targets already walked from this root.
function(_restaurant_forbidden_chain target seen out)
    set(${out} "" PARENT_SCOPE)
    get_property(visited GLOBAL PROPERTY ${seen})
    if(target IN_LIST visited)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY ${seen} ${target})
    _restaurant_direct_links(${target} links)
    foreach(link IN LISTS links)
        if(link IN_LIST RESTAURANT_FORBIDDEN_IN_LOGIC)
            set(${out} "${target} -> ${link}" PARENT_SCOPE)
            return()
        endif()
        _restaurant_forbidden_chain(${link} ${seen} chain)
        if(chain)
            set(${out} "${target} -> ${chain}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

function(_restaurant_targets_under dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _restaurant_targets_under(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Runs both checks over every logic target; call once, after every target is
# defined.
function(restaurant_check_layering)
    get_property(logic GLOBAL PROPERTY RESTAURANT_LOGIC_TARGETS)
    _restaurant_targets_under(${PROJECT_SOURCE_DIR} all)
    foreach(target IN LISTS all)
        if(target MATCHES "_ops$")
            list(APPEND logic ${target})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES logic)
    set(errors "")
    foreach(target IN LISTS logic)
        set_property(GLOBAL PROPERTY _restaurant_seen_${target} "")
        _restaurant_forbidden_chain(${target} _restaurant_seen_${target} chain)
        if(chain)
            string(APPEND errors "  ${chain}\n")
        endif()
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            target_include_directories(${target} BEFORE PRIVATE ${RESTAURANT_WIDGET_GUARD_DIR})
        endif()
    endforeach()
    if(errors)
        message(FATAL_ERROR "Logic targets reach Qt Widgets or Print Support:\n${errors}"
            "Logic links no widgets: move the widget code into the subsystem's windows library, "
            "or (for a test that drives windows) use restaurant_add_window_test.")
    endif()
endfunction()
